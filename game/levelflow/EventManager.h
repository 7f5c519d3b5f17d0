#pragma once
// The static event hub through which the game's components talk. Components subscribe their
// handlers when enabled and remove them when disabled.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace pg {

class SceneObject;

enum class eSteerControlType { SteeringWheel = 1, SteeringButton = 2, SteeringTilt = 3 };

class EventManager {
public:
    static inline Event<int> VehicleChangeEvent;
    static inline Event<SceneObject*> SwitchVehicleControlsEvent;
    static inline Event<int> ToolSelectEvent;
    static inline Event<SceneObject*> MiniMapTargetEvent;
    static inline Event<bool> SwitchToolControlsEvent;
    static inline Event<bool, std::string> ObjectiveDialogeEvent;
    static inline Event<bool> HowToplayDialogeEvent;
    static inline Event<bool> ShowHelpScreenEvent;
    static inline Event<eSteerControlType> SwitchSteerControlEvent;
    static inline Event<bool> GamePauseEvent;
    static inline Event<> ClickSoundEvent;
    static inline Event<> GameCompleteEvent;
    static inline Event<> GameFailEvent;
    static inline Event<bool> RescueEvent;
    static inline Event<> ReviveEvent;
    static inline Event<> ReviveEvent2;
    static inline Event<> RateUSEvent;
    static inline Event<> RateUSLikeitEvent;
    static inline Event<> RateUSNotNowEvent;
    static inline Event<> fillUpDumperSandEvent;
    static inline Event<bool> DumperUpperColliderEvent;
    static inline Event<> DumperSandScaleEvent;
    static inline Event<bool> DumperStonesEvent;

    using Finder = SceneObject* (*)(const std::string&);
    // Raises the prepared event; false with `error` set when an object payload is not found.
    using PreparedRaise = std::function<bool(Finder findObject, std::string& error)>;
    // Converts an event name and its payload words once, as the script driver's `raise` does
    // before anything runs. Object payloads are found by `findObject` when the event is raised,
    // since they live in the running scene. nullopt with `error` set when the name or the payload
    // does not fit.
    static std::optional<PreparedRaise> PrepareRaise(const std::string& name, const std::vector<std::string>& args,
                                                     std::string& error);
    // Handlers listed across all events, for tests that check nothing is left behind.
    static size_t TotalHandlers();
};

}  // namespace pg
