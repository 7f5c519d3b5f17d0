#include "game/hud/BubbleInfoUGUI.h"

#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/PointerEvents.h"

namespace pg {

namespace {
constexpr float kRise = 80.0f;  // how far the message climbs, in its parent's units

// Every control drawn on another canvas, with whether the pointer reaches it (it is topmost at
// its centre) — a control under a dialog's dimmer is drawn but out of reach.
struct DrawnControl {
    Rect rect;
    bool reachable;
};

void CollectControls(SceneObject& o, std::vector<DrawnControl>& out) {
    if (!o.ActiveSelf()) return;
    for (auto& c : o.Components())
        if (dynamic_cast<PointerHandler*>(c.get()) && c->Enabled()) {
            if (auto* r = o.GetComponent<RectTransform>()) {
                Rect rect = r->ScreenRect();
                if (rect.width > 0 && rect.height > 0)
                    out.push_back({rect, EventSystem::Raycast(rect.Center()).handler == &o});
            }
            break;
        }
    for (Transform* t : o.transform.Children()) CollectControls(t->Owner(), out);
}
}  // namespace

void BubbleInfoUGUI::PlaceClearOfControls(const Text& text) {
    RectTransform* holder = GetComponent<RectTransform>();
    Canvas* own = Owner().GetComponentInParent<Canvas>();
    if (!holder || !own) return;
    std::vector<DrawnControl> controls;
    for (Canvas* c : Canvas::Active())
        if (c != own) CollectControls(c->Owner(), controls);
    // The band the message sweeps: its measured text, from where it starts to where it ends.
    // This object is anchored at its canvas's centre with the text in its middle.
    const float sf = own->ScaleFactor();
    const Font::Extent e = text.Preferred();
    const Vec2 size = own->Size();
    auto band = [&](Vec2 at) {
        Vec2 c{size.x * 0.5f + at.x, size.y * 0.5f + at.y};
        return Rect{(c.x - e.width * 0.5f) * sf, (c.y - e.height * 0.5f) * sf, e.width * sf, (e.height + kRise) * sf};
    };
    auto clear = [&](const Rect& r, bool reachableOnly) {
        if (r.x < 0 || r.y < 0 || r.x + r.width > size.x * sf || r.y + r.height > size.y * sf) return false;
        for (const DrawnControl& c : controls)
            if ((c.reachable || !reachableOnly) && r.Overlaps(c.rect)) return false;
        return true;
    };
    // Nearest the designed place first, stepping outwards up and down, then off the centre line.
    std::vector<Vec2> spots;
    for (float dx : {0.0f, -size.x * 0.25f, size.x * 0.25f})
        for (float step = 0; step <= size.y * 0.5f; step += 40)
            for (float dy : {step, -step - 40})
                spots.push_back({designedPosition_.x + dx, designedPosition_.y + dy});
    for (bool reachableOnly : {false, true})
        for (Vec2 at : spots)
            if (clear(band(at), reachableOnly)) {
                holder->SetAnchoredPosition(at);
                return;
            }
    holder->SetAnchoredPosition(designedPosition_);
}

void BubbleInfoUGUI::OnCreate() {
    if (auto* r = GetComponent<RectTransform>()) designedPosition_ = r->AnchoredPosition();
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
    // Never over a control: the player has most likely just pressed the one under the middle.
    PlaceClearOfControls(*text);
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
