#pragma once
// Shows and hides the game scene's HUD and dialogs in answer to hub events.
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "game/levelflow/EventManager.h"

namespace pg {

class UIManager : public Behaviour {
    PG_COMPONENT(UIManager)
public:
    // Set by the scene's builder.
    Ref<SceneObject> SteeringWheel;
    Ref<SceneObject> SteerButtons;
    Ref<SceneObject> BrakeButton;  // carries a RectTransform
    Ref<SceneObject> VehicleControls;
    Ref<SceneObject> VehicleToolControls;  // child 0 the truck's tools, child 1 the excavator's
    Ref<SceneObject> HowToPlayDialoge;
    Ref<SceneObject> ObjectiveDialoge;
    Ref<Text> objectiveDialogeText;
    Ref<SceneObject> PauseDialoge;
    Ref<SceneObject> GameCompleteDialoge;
    Ref<SceneObject> GameCompleteDialoge2;
    Ref<SceneObject> GameFailDialoge;
    Ref<SceneObject> RateUsDialoge;
    Ref<SceneObject> helpScreen;
    Ref<SceneObject> revivePanel;

    bool HelpScreenDone() const { return helpScreenDone; }
    // Dialogs asked for while another was up, next first.
    std::vector<SceneObject*> WaitingDialogs() const;

    // Every referenced object by field name, in field order (the script's `panels` dump).
    std::vector<std::pair<std::string, SceneObject*>> Referenced() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    void SetObjectDialoge(bool show, std::string text);
    void HowToplay(bool show);
    void ShowHelpScreen(bool show);
    void SwitchVehicleCoontrols(bool toolMode);
    void EnableTool(int index);
    void SetSteerControlsUI(eSteerControlType type);
    void GamePause(bool paused);
    void GameComplete();
    void GameFail();
    void Rescue(bool show);
    void RateUsActive();
    void RateUsDeactive();

    // One dialog at a time: a dialog asked for while another is up waits its turn, in the order
    // asked, and a hide of a waiting dialog drops it from the queue.
    void SetDialog(const Ref<SceneObject>& dialog, bool show);
    bool AnyDialogUp() const;

    bool helpScreenDone = false;
    bool reviveOfferUp_ = false;
    std::vector<Ref<SceneObject>> waitingDialogs_;
};

}  // namespace pg
