#pragma once
// The operations the HUD's and dialogs' buttons call. They raise hub events; the HUD controller,
// the click sound, the level flow and the machines answer.
#include <string>

#include "engine/core/SceneObject.h"

namespace pg {

class Generic_UI_Controllers : public Behaviour {
    PG_COMPONENT(Generic_UI_Controllers)
public:
    Ref<SceneObject> steerSelected;
    Ref<SceneObject> buttonSelected;
    Ref<SceneObject> tiltSelected;

    static void DeclareOperations(Operations<Generic_UI_Controllers>& ops);

    void GamePause(bool pause);
    void Watch();
    void watchto();
    void CancelWatch();
    void GameRestart();
    void GameCompleteRestart();
    void NextLevel();
    void MainMenu();
    void ObjectiveOk();
    void RateUs();
    void RateUsOk();
    void RateUsLater();
    void SwitchControls();
    void SwitchSteer(int mode);
    void HelpScreenCross();
    void OpenOtherLink(std::string url);

    bool ToggleState() const { return temp; }
    bool ObjectiveDone() const { return isDone; }

private:
    void OnVideoClosed(bool watched);
    bool temp = false;
    bool isDone = false;
};

}  // namespace pg
