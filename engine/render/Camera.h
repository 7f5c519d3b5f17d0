#pragma once
// Cameras: a perspective view from the object's pose (looking along +z), the main camera, and
// the mapping between screen pixels (origin bottom-left, y up) and the world.
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/render/Mesh.h"

namespace pg {

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
    PG_COMPONENT(Camera)
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Color backgroundColor{0.45f, 0.62f, 0.85f, 1.0f};
    int depth = 0;  // cameras draw in rising depth

    // The enabled camera on an object tagged "MainCamera" (the first such); nullptr if none.
    static Camera* Main();
    // Every enabled camera, in enable order.
    static const std::vector<Camera*>& All();

    // The window's size in pixels: Screen's, under the names camera code reads.
    static void SetScreenSize(int width, int height);
    static int ScreenWidth();
    static int ScreenHeight();
    float Aspect() const;

    // The ray from the near plane through a screen point.
    Ray ScreenPointToRay(Vec2 screen) const;
    Ray ScreenPointToRay(Vec3 screen) const { return ScreenPointToRay(Vec2{screen.x, screen.y}); }
    // Pixels, with z the distance in front of the camera along its view axis (negative behind it).
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // Viewport coordinates 0..1 with z as above.
    Vec3 WorldToViewportPoint(Vec3 world) const;

    void OnEnable() override;
    void OnDisable() override;
    ~Camera() override;
};

}  // namespace pg
