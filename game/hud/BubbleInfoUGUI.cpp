#include "game/hud/BubbleInfoUGUI.h"

#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"

namespace pg {

void BubbleInfoUGUI::OnCreate() {
    if (!bInit) {
        Instance = this;
        bInit = true;
    }
}

void BubbleInfoUGUI::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void BubbleInfoUGUI::s_ShowText(const std::string& str) {
    if (Instance && !Instance->IsDestroyed()) Instance->ShowText(str);
}

void BubbleInfoUGUI::ShowText(const std::string& str) {
    Text* text = m_Text.Get();
    if (!text) return;
    SceneObject& obj = text->Owner();
    obj.transform.SetLocalPosition({0, 0, 0});
    obj.SetActive(true);
    StopAllRoutines();
    text->text = str;
    text->color.a = 1.0f;
    Tween::MoveLocal(&obj, {0, 80, 0}, {1.0f, Ease::InCubic, true});
    Tween::FadeText(text, 0.0f, {1.0f, Ease::OutExpo, true});
    StartRoutine(_DelayHideText(1.0f));
}

void BubbleInfoUGUI::ShowTextAndIcon(const std::vector<int>& coins) {
    size_t i = 0;
    for (; i < m_TextAndIcons.size(); ++i)
        if (i < coins.size() && coins[i] >= 1) break;
    if (i >= m_TextAndIcons.size() || i >= coins.size()) return;
    SceneObject* go = m_TextAndIcons[i].Get();
    if (!go) return;
    int n = coins[i];
    go->transform.SetLocalPosition({0, 0, 0});
    go->SetActive(true);
    if (auto* g = go->GetComponent<CanvasGroup>()) g->alpha = 1.0f;
    Text* label = go->GetComponentInChildren<Text>(true);
    if (label) label->text = "+" + std::to_string(n);
    Tween::MoveLocal(go, {0, 80, 0}, {2.0f, Ease::InCubic, true});
    // The fade works on the object's own colour: its own text when it has one.
    if (Text* own = go->GetComponent<Text>()) Tween::FadeText(own, 0.0f, {2.0f, Ease::OutExpo, true});
    StartRoutine(_DelayHideTextAndIcon(2.0f, go));
}

Routine BubbleInfoUGUI::_DelayHideText(float t) {
    double end = Time::RealtimeSinceStartup() + t + 0.05;
    while (Time::RealtimeSinceStartup() < end) co_await NextFrame();
    if (Text* text = m_Text.Get()) text->Owner().SetActive(false);
}

Routine BubbleInfoUGUI::_DelayHideTextAndIcon(float t, Ref<SceneObject> go) {
    double end = Time::RealtimeSinceStartup() + t + 0.05;
    while (Time::RealtimeSinceStartup() < end) co_await NextFrame();
    SetActiveIfAlive(go, false);
}

}  // namespace pg
