#pragma once
// The advert and analytics objects of the main menu scene.
#include "engine/core/Scene.h"

namespace pg {

// The ad scheduler, the analytics start-up and screen tracker, and the second ad manager, each
// on a root object of its own. Both singletons keep themselves across loads; copies brought by a
// later load of the menu remove themselves.
void BuildAdsObjects(Scene& scene);

}  // namespace pg
