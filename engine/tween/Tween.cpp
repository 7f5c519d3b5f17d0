/*
 * Moves objects and fades texts over time. Starting a tween drops any entry of the same kind on
 * that object, records the current value as the start and appends to one list held by an engine
 * module. The module's frame hook passes scaled and unscaled time to Advance, which writes the new
 * values and removes finished entries. Kill, KillAll and the queries work on that same list.
 */
#include "engine/tween/Tween.h"

#include <cmath>
#include <vector>

#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"

namespace pg {

float Evaluate(Ease ease, float p) {
    p = mathf::Clamp01(p);
    switch (ease) {
        case Ease::InCubic: return p * p * p;
        // At p = 1 the formula gives only 1 - 2^-10, about 0.999, so the end is returned outright
        // and a tween lands exactly on its target. Halfway, at p = 0.5, it is already at about
        // 0.969.
        case Ease::OutExpo: return p >= 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * p);
        default: return p;
    }
}

namespace {
// One tween in progress. A move uses from and to, a fade uses text, fromA and toA; obj is set for
// both, so replacing and killing by object work alike for either kind.
struct Running {
    Tween::Id id;
    TweenKind kind;
    Ref<SceneObject> obj;
    Ref<Text> text;
    Vec3 from, to;
    float fromA = 0, toA = 0;
    TweenSettings s;
    float elapsed = 0;
    long startFrame = 0;
};
// The current engine's tweens, advanced once per frame after the late frame.
struct TweenModule : EngineModule {
    std::vector<Running> list;
    // Starts at 1 because 0 is what the start methods return when given no object.
    Tween::Id next = 1;
    void Tweens() override { Tween::Advance(Time::DeltaTime(), Time::UnscaledDeltaTime()); }
};

TweenModule& M() { return Engine::Get().Own<TweenModule>(); }
std::vector<Running>& List() { return M().list; }

void Replace(const SceneObject* obj, TweenKind kind) {
    // The kind is compared too, so a move and a fade can run on one object together.
    std::erase_if(List(), [&](const Running& r) { return r.kind == kind && r.obj.Get() == obj; });
}
}  // namespace

Tween::Id Tween::MoveLocal(SceneObject* obj, Vec3 target, TweenSettings s) {
    if (!obj) return 0;
    Replace(obj, TweenKind::MoveLocal);
    Running r;
    r.id = M().next++;
    r.kind = TweenKind::MoveLocal;
    r.obj = obj;
    // Read from the object as it stands, so a tween that replaces another carries on from the
    // point reached, without a jump.
    r.from = obj->transform.LocalPosition();
    r.to = target;
    r.s = s;
    r.startFrame = Time::FrameCount();
    List().push_back(r);
    return r.id;
}

Tween::Id Tween::FadeText(Text* text, float alpha, TweenSettings s) {
    if (!text) return 0;
    Replace(&text->Owner(), TweenKind::FadeText);
    Running r;
    r.id = M().next++;
    r.kind = TweenKind::FadeText;
    r.obj = &text->Owner();
    r.text = text;
    r.fromA = text->color.a;
    r.toA = alpha;
    r.s = s;
    r.startFrame = Time::FrameCount();
    List().push_back(r);
    return r.id;
}

void Tween::Kill(Id id) {
    std::erase_if(List(), [&](const Running& r) { return r.id == id; });
}

void Tween::KillAll(const SceneObject* obj) {
    std::erase_if(List(), [&](const Running& r) { return r.obj.Get() == obj; });
}

bool Tween::IsRunning(Id id) {
    for (auto& r : List())
        if (r.id == id) return true;
    return false;
}

size_t Tween::RunningCount() { return List().size(); }

void Tween::Advance(float scaledDelta, float unscaledDelta) {
    auto& list = List();
    long frame = Time::FrameCount();
    // i moves on only when the entry stays: erasing shifts the next entry into the same slot.
    for (size_t i = 0; i < list.size();) {
        Running& r = list[i];
        SceneObject* o = r.obj.Get();
        if (!o || (r.kind == TweenKind::FadeText && !r.text)) {
            list.erase(list.begin() + static_cast<long>(i));
            continue;
        }
        // A tween begun during this frame takes its first step in the next one.
        if (r.startFrame == frame) {
            ++i;
            continue;
        }
        r.elapsed += r.s.realTime ? unscaledDelta : scaledDelta;
        // A duration of zero or less counts as finished, which avoids the division and lands on
        // the target at the first step. The cap stops overshoot: 1.1 s elapsed of 1 s gives 1, not
        // 1.1.
        float p = r.s.duration > 0 ? std::min(1.0f, r.elapsed / r.s.duration) : 1.0f;
        float k = Evaluate(r.s.ease, p);
        if (r.kind == TweenKind::MoveLocal) o->transform.SetLocalPosition(r.from + (r.to - r.from) * k);
        else r.text->color.a = r.fromA + (r.toA - r.fromA) * k;
        if (p >= 1.0f) list.erase(list.begin() + static_cast<long>(i));
        else ++i;
    }
}


}  // namespace pg
