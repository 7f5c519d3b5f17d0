/*
 * Turns the animator's progress into a scale and an opacity on every late frame, with no state of
 * its own.
 */
#include "game/frontend/ScreenAnimationView.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/ui/Canvas.h"

namespace pg {

void ScreenAnimationView::OnLateFrame() {
    const Animator* a = GetComponent<Animator>();
    if (!a) return;
    AnimatorStateInfo s = a->GetCurrentAnimatorStateInfo(0);
    float t = std::clamp(s.normalizedTime, 0.0f, 1.0f);
    bool leaving = s.name == outState;
    // Ease out: quick at first, settling at the end.
    float e = 1.0f - (1.0f - t) * (1.0f - t);
    // Halfway through, t = 0.5 gives e = 0.75: scale 0.98 coming in, or scale 0.94 with alpha 0.55
    // going out.
    float scale = leaving ? 1.0f - 0.08f * e : 0.92f + 0.08f * e;
    Owner().transform.SetLocalScale({scale, scale, 1});
    if (auto* g = GetComponent<CanvasGroup>()) g->alpha = leaving ? 1.0f - 0.6f * e : 1.0f;
}

}  // namespace pg
