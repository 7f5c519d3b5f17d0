#include <algorithm>

#include "engine/render/Light.h"
#include "engine/render/SceneView.h"

namespace pg {

// The first directional light is the sun; point and spot lights light what is near them.
void CollectLights(SceneView& out) {
    bool sunTaken = false;
    for (Light* l : Light::All()) {
        if (!l->IsLive()) continue;
        const Transform& t = l->GetTransform();
        float k = std::isfinite(l->intensity) ? std::max(0.0f, l->intensity) : 0.0f;
        Color c{l->color.r * k, l->color.g * k, l->color.b * k};
        if (l->type == LightType::Directional) {
            if (sunTaken) continue;
            sunTaken = true;
            out.sunDirection = t.Forward();
            out.sunColor = c;
        } else if (static_cast<int>(out.pointLights.size()) < SceneView::kMaxPointLights) {
            float range = std::isfinite(l->range) ? std::max(0.01f, l->range) : 0.01f;
            out.pointLights.push_back({t.Position(), c, range});
        }
    }
}

}  // namespace pg
