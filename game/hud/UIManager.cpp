/*
 * Turns hub events into visible HUD state. From OnEnable to OnDisable, a macro table binds each
 * event to a private handler. The dialog handlers go through SetDialog, which keeps one dialog up
 * and queues later requests in waitingDialogs_; hiding the shown one brings up the next. Control
 * panels, tools and steering widgets bypass that queue and are switched directly.
 */
#include "game/hud/UIManager.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

namespace pg {

// One row per event and handler, expanded once to subscribe and once to unsubscribe, so the two
// sides cannot drift apart. The method's parameters must match the event's payload. Both RateUs
// answers share RateUsDeactive.
#define PG_UI_HANDLERS(X)                                                              \
    X(ObjectiveDialogeEvent, SetObjectDialoge)               \
    X(HowToplayDialogeEvent, HowToplay)                                   \
    X(ShowHelpScreenEvent, ShowHelpScreen)                                \
    X(SwitchToolControlsEvent, SwitchVehicleCoontrols)                    \
    X(ToolSelectEvent, EnableTool)                                         \
    X(SwitchSteerControlEvent, SetSteerControlsUI)           \
    X(GamePauseEvent, GamePause)                                          \
    X(GameCompleteEvent, GameComplete)                                        \
    X(GameFailEvent, GameFail)                                                \
    X(RescueEvent, Rescue)                                                \
    X(RateUSEvent, RateUsActive)                                              \
    X(RateUSLikeitEvent, RateUsDeactive)                                      \
    X(RateUSNotNowEvent, RateUsDeactive)

void UIManager::OnEnable() {
#define PG_SUB(ev, method) \
    EventManager::ev.Subscribe(std::remove_cvref_t<decltype(EventManager::ev)>::Handler::Of<&UIManager::method>(this));
    PG_UI_HANDLERS(PG_SUB)
#undef PG_SUB
}

void UIManager::OnDisable() {
// A freshly built handler removes the subscribed one because equality looks only at object and
// method.
#define PG_UNSUB(ev, method) \
    EventManager::ev.Unsubscribe(std::remove_cvref_t<decltype(EventManager::ev)>::Handler::Of<&UIManager::method>(this));
    PG_UI_HANDLERS(PG_UNSUB)
#undef PG_UNSUB
    // The water zones mute the listener for the revive offer; leaving the scene with the offer
    // up must not keep every later scene silent.
    if (reviveOfferUp_) {
        AudioListener::SetVolume(1.0f);
        reviveOfferUp_ = false;
    }
}

void UIManager::SetObjectDialoge(bool show, std::string text) {
    SetDialog(ObjectiveDialoge, show);
    if (show) {
        Time::SetTimeScale(0);
        // The text is written whether the dialog opened or went into the queue, so a waiting
        // dialog has its words when its turn comes.
        if (Text* t = objectiveDialogeText.Get()) t->text = text;
    } else {
        Time::SetTimeScale(1);
        if (Text* t = objectiveDialogeText.Get()) t->text = "";
    }
}

void UIManager::HowToplay(bool show) { SetDialog(HowToPlayDialoge, show); }
void UIManager::ShowHelpScreen(bool show) { SetDialog(helpScreen, show); }

void UIManager::SwitchVehicleCoontrols(bool toolMode) {
    if (toolMode && !helpScreenDone) {
        // Set before the raise, so a nested switch to tool mode cannot ask for the help a second
        // time. The raise comes back to ShowHelpScreen through the hub.
        helpScreenDone = true;
        EventManager::ShowHelpScreenEvent.Raise(true);
    }
    if (toolMode) {
        SetActiveIfAlive(VehicleControls, false);
        SetActiveIfAlive(VehicleToolControls, true);
    } else {
        SetActiveIfAlive(VehicleControls, true);
        SetActiveIfAlive(VehicleToolControls, false);
    }
}

// The index is the machine index VehicleManager raises, so it must match the child order under
// VehicleToolControls. The other children are left as they are.
void UIManager::EnableTool(int index) {
    SceneObject* tools = VehicleToolControls.Get();
    if (!tools) return;
    if (Transform* child = tools->transform.GetChild(index)) child->Owner().SetActive(true);
}

void UIManager::SetSteerControlsUI(eSteerControlType type) {
    Vec2 pivot, anchor, pos;
    switch (type) {
        case eSteerControlType::SteeringWheel:
            SetActiveIfAlive(SteeringWheel, true);
            SetActiveIfAlive(SteerButtons, false);
            pivot = anchor = {1, 0};
            pos = {-139.4f, 7};
            break;
        case eSteerControlType::SteeringButton:
            SetActiveIfAlive(SteeringWheel, false);
            SetActiveIfAlive(SteerButtons, true);
            pivot = anchor = {1, 0};
            pos = {-139.4f, 7};
            break;
        case eSteerControlType::SteeringTilt:
            SetActiveIfAlive(SteeringWheel, false);
            SetActiveIfAlive(SteerButtons, false);
            pivot = anchor = {0, 0};
            pos = {50, 7};
            break;
        // An unknown type leaves the widgets and the brake button untouched; going on would place
        // the button with values no case has chosen.
        default: return;
    }
    if (SceneObject* b = BrakeButton.Get())
        if (auto* r = b->GetComponent<RectTransform>()) {
            r->SetPivot(pivot);
            r->SetAnchoredPosition(pos);
            r->SetAnchorMax(anchor);
            r->SetAnchorMin(anchor);
        }
}

void UIManager::GamePause(bool paused) { SetDialog(PauseDialoge, paused); }

void UIManager::GameComplete() {
    if (Prefs::GetInt("levelno") <= 10) SetDialog(GameCompleteDialoge, true);
    else SetDialog(GameCompleteDialoge2, true);
}

void UIManager::GameFail() { SetDialog(GameFailDialoge, true); }

void UIManager::Rescue(bool show) {
    SetDialog(revivePanel, show);
    // The flag follows the request even when the panel is only queued; OnDisable uses it to decide
    // whether to restore the volume.
    reviveOfferUp_ = show;
}

void UIManager::RateUsActive() { SetDialog(RateUsDialoge, true); }
void UIManager::RateUsDeactive() { SetDialog(RateUsDialoge, false); }

// Each dialog handed to SetDialog must be in this list. One left out would not hold others back,
// and a second dialog could open on top of it.
bool UIManager::AnyDialogUp() const {
    for (const Ref<SceneObject>* d : {&HowToPlayDialoge, &ObjectiveDialoge, &PauseDialoge, &GameCompleteDialoge,
                                      &GameCompleteDialoge2, &GameFailDialoge, &RateUsDialoge, &helpScreen, &revivePanel})
        if (SceneObject* o = d->Get(); o && o->ActiveSelf()) return true;
    return false;
}

void UIManager::SetDialog(const Ref<SceneObject>& dialog, bool show) {
    SceneObject* d = dialog.Get();
    if (!d) return;
    auto waiting = std::find_if(waitingDialogs_.begin(), waitingDialogs_.end(),
                                [d](const Ref<SceneObject>& w) { return w.Get() == d; });
    if (show) {
        // A dialog already shown or queued is not added again, so one hide undoes repeated shows.
        if (d->ActiveSelf() || waiting != waitingDialogs_.end()) return;
        // Two dialogs at once would both take the player's answers (the level-3 tool help over
        // the steering choice); the later one waits.
        if (AnyDialogUp()) waitingDialogs_.push_back(dialog);
        else d->SetActive(true);
        return;
    }
    if (waiting != waitingDialogs_.end()) waitingDialogs_.erase(waiting);
    if (!d->ActiveSelf()) return;
    d->SetActive(false);
    // The hide above must come first, or the closing dialog would still count as up. Example: with
    // pause up and help, then objective, waiting, hiding pause opens help; AnyDialogUp turns true
    // and objective stays queued. An entry whose object is gone opens nothing, so the loop moves
    // on.
    while (!waitingDialogs_.empty() && !AnyDialogUp()) {
        // Copied because the erase destroys the entry.
        Ref<SceneObject> next = waitingDialogs_.front();
        waitingDialogs_.erase(waitingDialogs_.begin());
        SetActiveIfAlive(next, true);
    }
}

std::vector<SceneObject*> UIManager::WaitingDialogs() const {
    std::vector<SceneObject*> out;
    for (auto& w : waitingDialogs_)
        if (SceneObject* o = w.Get()) out.push_back(o);
    return out;
}

std::vector<std::pair<std::string, SceneObject*>> UIManager::Referenced() const {
    // The text is a component, so its owner is listed; the test avoids dereferencing an empty Ref.
    // Missing objects keep their entry, with a null pointer.
    return {{"SteeringWheel", SteeringWheel.Get()},
            {"SteerButtons", SteerButtons.Get()},
            {"BrakeButton", BrakeButton.Get()},
            {"VehicleControls", VehicleControls.Get()},
            {"VehicleToolControls", VehicleToolControls.Get()},
            {"HowToPlayDialoge", HowToPlayDialoge.Get()},
            {"ObjectiveDialoge", ObjectiveDialoge.Get()},
            {"objectiveDialogeText", objectiveDialogeText ? &objectiveDialogeText->Owner() : nullptr},
            {"PauseDialoge", PauseDialoge.Get()},
            {"GameCompleteDialoge", GameCompleteDialoge.Get()},
            {"GameCompleteDialoge2", GameCompleteDialoge2.Get()},
            {"GameFailDialoge", GameFailDialoge.Get()},
            {"RateUsDialoge", RateUsDialoge.Get()},
            {"helpScreen", helpScreen.Get()},
            {"revivePanel", revivePanel.Get()}};
}

}  // namespace pg
