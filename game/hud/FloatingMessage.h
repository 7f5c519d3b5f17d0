#pragma once
// Builds the floating message (BubbleInfoUGUI) on a canvas kept across scene loads, so the
// message serves every scene. Call it from the first scene that loads; later calls, and calls
// after a message component has registered in this process, build nothing.
#include "engine/core/Scene.h"

namespace pg {

void BuildFloatingMessage(Scene& s);

}  // namespace pg
