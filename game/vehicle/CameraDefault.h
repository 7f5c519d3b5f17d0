#pragma once
// The orbit camera: circles the looked-at object under the camera joystick, zooms with the
// scroll axis, and follows with smoothing.
#include "engine/core/SceneObject.h"

namespace pg {

class CameraDefault : public Behaviour {
    PG_COMPONENT(CameraDefault)
public:
    float Distance = 5.0f;
    float DistanceMin = 3.0f;
    float DistanceMax = 10.0f;
    float X_MouseSensitivity = 5.0f;
    float Y_MouseSensitivity = 5.0f;
    float MouseWheelSensitivity = 5.0f;
    float Y_MinLimit = -40.0f;
    float Y_MaxLimit = 80.0f;
    float DistanceSmooth = 0.05f;
    float X_Smooth = 0.05f;
    float Y_Smooth = 0.1f;
    Vec3 desiredPosition;

    // The looked-at object; nothing happens while it is empty or gone.
    Transform* TargetLookAt() const;
    void SetTargetLookAt(Transform* target);

    float mouseX = 0;
    float mouseY = 0;
    float startingDistance = 0;
    float desiredDistance = 0;
    float velocityDistance = 0;
    float velX = 0, velY = 0, velZ = 0;
    Vec3 position;

    void OnStart() override;
    void OnLateFrame() override;

    void Reset();
    static float ClampAngle(float angle, float min, float max);

    void HandlePlayerInput();
    void CalculateDesiredPosition();
    Vec3 CalculatePosition(float rotationX, float rotationY, float distance) const;
    void UpdatePosition();

    static void DeclareOperations(Operations<CameraDefault>& ops) { ops.Add("Reset", &CameraDefault::Reset); }

private:
    Ref<SceneObject> target_;
};

}  // namespace pg
