#pragma once
// Loading the game scene behind a loading panel: the bar follows the asynchronous load.
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Controls.h"

namespace pg {

// The bar's value for a load's progress: the load stops at 0.9 until the scene is swapped in,
// so the bar is full from there on.
float LoadingBarValue(float progress);

// Begins an asynchronous load of `sceneIndex` at once and, in the same frame and then once a
// frame, sets `bar` from its progress until the load is done. Runs as a routine of the caller.
Routine LoadSceneWithBar(int sceneIndex, Ref<Slider> bar);

}  // namespace pg
