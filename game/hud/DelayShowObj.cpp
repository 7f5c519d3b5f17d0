/*
 * Starts a routine at each enable that shrinks the object to nothing and later restores its
 * remembered scale.
 */
#include "game/hud/DelayShowObj.h"

#include "engine/core/Time.h"

namespace pg {

void DelayShowObj::OnEnable() { StartRoutine(ShowObj()); }

Routine DelayShowObj::ShowObj() {
    if (!haveScale_) {
        designedScale_ = GetTransform().LocalScale();
        haveScale_ = true;
    }
    Vec3 restore = designedScale_;
    GetTransform().SetLocalScale({0, 0, 0});
    // Real time runs on at time scale 0, so a paused game still gets its dialog.
    double start = Time::RealtimeSinceStartup();
    while (Time::RealtimeSinceStartup() - start < 1.0) co_await NextFrame();
    GetTransform().SetLocalScale(restore);
}

}  // namespace pg
