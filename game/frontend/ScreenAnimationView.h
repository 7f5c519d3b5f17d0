#pragma once
// How the menus' screens show their animator's state.
#include <string>

#include "engine/core/SceneObject.h"

namespace pg {

// Shows the animator's state on its object: the "in" state grows the object into place, the
// "out" state shrinks and fades it. Needs a canvas group on the object for the fade.
class ScreenAnimationView : public Component {
    PG_COMPONENT(ScreenAnimationView)
public:
    std::string outState;
    void OnLateFrame() override;
};

}  // namespace pg
