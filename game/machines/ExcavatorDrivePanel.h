#pragma once
// The driving panel shows the controls of the machine being driven: the excavator's track
// buttons for the excavator, the pedals, steering and drive toggles for the truck. The tool help
// says how the active machine's tools work.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "game/levelflow/EventManager.h"

namespace pg {

class ExcavatorDrivePanel : public Behaviour {
    PG_COMPONENT(ExcavatorDrivePanel)
public:
    Ref<SceneObject> excavatorControls;
    // Shown only while the truck is driven: its pedals and drive toggles, and its steering as the
    // steering choice leaves it.
    std::vector<Ref<SceneObject>> truckControls;
    std::vector<Ref<SceneObject>> truckSteering;
    Ref<Text> helpText;
    std::string excavatorHelp;
    std::string truckHelp;

    void OnEnable() override;
    void OnDisable() override;

    void ShowControlsFor(SceneObject* machine);
    void ControlsSwitched(bool toolMode);
    // A steering choice shows the truck's steering: hidden again while the excavator is driven.
    void SteeringChosen(eSteerControlType type);

private:
    bool Tracked() const;
    void HideSteering();

    Ref<SceneObject> machine_;
    // What each steering control showed when the excavator hid it.
    std::vector<std::pair<Ref<SceneObject>, bool>> hiddenSteering_;
};

}  // namespace pg
