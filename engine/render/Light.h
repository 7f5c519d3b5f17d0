#pragma once
// Lights. Headless a light holds its state; the renderer reads it.
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/render/Mesh.h"

namespace pg {

enum class LightType { Point, Directional, Spot };

class Light : public Component {
    PG_COMPONENT(Light)
public:
    Light() = default;
    Light(LightType t, Color c, float intensity, float range) : type(t), color(c), intensity(intensity), range(range) {}

    LightType type = LightType::Point;
    Color color{1, 1, 1, 1};
    float intensity = 1.0f;
    float range = 10.0f;      // metres, point and spot lights
    float spotAngle = 30.0f;  // degrees, spot lights

    // Every enabled light on an active object, for the renderer; in enable order.
    static const std::vector<Light*>& All();

    void OnEnable() override;
    void OnDisable() override;
    ~Light() override;
};

}  // namespace pg
