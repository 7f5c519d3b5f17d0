#include "game/hud/UIManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

namespace pg {
namespace {
void Show(const Ref<SceneObject>& o, bool show) {
    if (SceneObject* p = o.Get()) p->SetActive(show);
}
}  // namespace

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
    Show(ObjectiveDialoge, show);
    if (show) {
        Time::SetTimeScale(0);
        if (Text* t = objectiveDialogeText.Get()) t->text = text;
    } else {
        Time::SetTimeScale(1);
        if (Text* t = objectiveDialogeText.Get()) t->text = "";
    }
}

void UIManager::HowToplay(bool show) { Show(HowToPlayDialoge, show); }
void UIManager::ShowHelpScreen(bool show) { Show(helpScreen, show); }

void UIManager::SwitchVehicleCoontrols(bool toolMode) {
    if (toolMode && !helpScreenDone) {
        helpScreenDone = true;
        EventManager::ShowHelpScreenEvent.Raise(true);
    }
    if (toolMode) {
        Show(VehicleControls, false);
        Show(VehicleToolControls, true);
    } else {
        Show(VehicleControls, true);
        Show(VehicleToolControls, false);
    }
}

void UIManager::EnableTool(int index) {
    SceneObject* tools = VehicleToolControls.Get();
    if (!tools) return;
    if (Transform* child = tools->transform.GetChild(index)) child->Owner().SetActive(true);
}

void UIManager::SetSteerControlsUI(eSteerControlType type) {
    Vec2 pivot, anchor, pos;
    switch (type) {
        case eSteerControlType::SteeringWheel:
            Show(SteeringWheel, true);
            Show(SteerButtons, false);
            pivot = anchor = {1, 0};
            pos = {-139.4f, 7};
            break;
        case eSteerControlType::SteeringButton:
            Show(SteeringWheel, false);
            Show(SteerButtons, true);
            pivot = anchor = {1, 0};
            pos = {-139.4f, 7};
            break;
        case eSteerControlType::SteeringTilt:
            Show(SteeringWheel, false);
            Show(SteerButtons, false);
            pivot = anchor = {0, 0};
            pos = {50, 7};
            break;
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

void UIManager::GamePause(bool paused) { Show(PauseDialoge, paused); }

void UIManager::GameComplete() {
    if (Prefs::GetInt("levelno") <= 10) Show(GameCompleteDialoge, true);
    else Show(GameCompleteDialoge2, true);
}

void UIManager::GameFail() { Show(GameFailDialoge, true); }

void UIManager::Rescue(bool show) {
    Show(revivePanel, show);
    reviveOfferUp_ = show;
}

void UIManager::RateUsActive() { Show(RateUsDialoge, true); }
void UIManager::RateUsDeactive() { Show(RateUsDialoge, false); }

std::vector<std::pair<std::string, SceneObject*>> UIManager::Referenced() const {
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
