#pragma once
// A ray-cast wheel on a rigid body. Each fixed step, just before Bullet's step, the wheels of one body
// cast their suspension rays from their mount points along the body's down axis (never hitting
// the body's own colliders), push the body up with a spring and damper, and then, in sub-steps,
// turn the wheel with motor and brake torque against the tyre's reaction and push the body with
// the tyre's forces from longitudinal slip and slip angle through the friction curves.
#include <cmath>
#include <memory>

#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"

#include <LinearMath/btVector3.h>

namespace pg {

class RigidBody;
class WheelSystem;

// Tyre force over slip as the Magic Formula: D·sin(C·atan(B·x − E·(B·x − atan(B·x)))), times the
// wheel's load. x is the slip ratio for the rolling direction and the slip angle in radians
// sideways. Odd in x; D is the peak grip and stiffness scales the whole curve (the surface).
struct WheelFrictionCurve {
    float B = 15.4f;
    float C = 1.25f;
    float D = 0.55f;
    float E = 0.0f;
    float stiffness = 1.0f;

    float Evaluate(float slip) const;
    // Largest value the curve reaches.
    float Peak() const { return D * stiffness; }
};

// The spring pushes with spring × compression (compression from full extension, metres) and the
// damper with damper × compression speed; the pair never pulls.
struct JointSpring {
    float spring = 35000;
    float damper = 4500;
};

struct WheelHit {
    Vec3 point;
    Vec3 normal;
    Vec3 forwardDir;   // tyre's rolling direction on the ground
    Vec3 sidewaysDir;  // tyre's right on the ground
    float force = 0;   // suspension force, newtons
    float forwardSlip = 0;   // slip ratio, positive while the tyre spins faster than the ground
    float sidewaysSlip = 0;  // slip angle in radians, positive sliding to the right
    Collider* collider = nullptr;
};

class WheelCollider : public Component {
    PG_COMPONENT(WheelCollider)
public:
    WheelCollider();
    ~WheelCollider() override;

    // Geometry, in the object's frame (the mount point is the object's position plus center).
    float radius = 0.5f;
    Vec3 center;
    float suspensionDistance = 0.3f;  // travel from full compression to full extension, metres
    JointSpring suspensionSpring;
    // Tyre forces act this far above the contact point along the suspension; higher means less
    // body roll from cornering forces.
    float forceAppPointDistance = 0.0f;
    float mass = 20.0f;             // wheel mass for its inertia (a disc: mass × radius² / 2)
    float wheelDampingRate = 0.25f; // N·m per rad/s that slows a free-spinning wheel
    // Defaults: a truck tyre on dry dirt (peak at 20 % slip, and at 14 degrees sideways).
    WheelFrictionCurve forwardFriction{15.4f, 1.25f, 0.55f, 0.0f, 1.0f};
    WheelFrictionCurve sidewaysFriction{7.6f, 1.3f, 0.50f, -1.0f, 1.0f};
    // Rolling resistance as a fraction of the load, acting against the wheel's spin.
    float rollingResistance = 0.02f;

    // Set by the vehicle code; read at the next fixed step.
    float motorTorque = 0;  // N·m, positive drives forward
    float brakeTorque = 0;  // N·m, never negative (a negative value brakes as 0)
    float steerAngle = 0;   // degrees, positive to the right

    // Sub-steps of the wheel integration inside one fixed step: `stepsBelow` while the body is
    // slower than `speedThreshold` (m/s), `stepsAbove` otherwise. Each wheel of a body may set it;
    // the body's wheels step together with the largest count among them.
    void ConfigureVehicleSubsteps(float speedThreshold, int stepsBelow, int stepsAbove);
    float SubstepSpeedThreshold() const { return substepThreshold_; }
    int SubstepsBelow() const { return stepsBelow_; }
    int SubstepsAbove() const { return stepsAbove_; }

    // Signed: positive turning forward.
    float rpm() const;
    float AngularVelocity() const { return omega_; }  // rad/s
    // Sets the spin at once (a wheel placed already turning, or a test's fixed state).
    void SetAngularVelocity(float radPerSecond) { omega_ = std::isfinite(radPerSecond) ? radPerSecond : 0.0f; }
    void SetRpm(float rpm) { SetAngularVelocity(rpm * 2.0f * kPi / 60.0f); }
    bool isGrounded() const { return grounded_; }
    bool GetGroundHit(WheelHit& hit) const;
    // The wheel's centre at its current compression, and its rotation with steer and spin.
    void GetWorldPose(Vec3& position, Quat& rotation) const;
    float SuspensionCompression() const { return compression_; }
    // Load the wheel carries at rest, newtons (from the last step's suspension force).
    float SprungLoad() const { return hit_.force; }

    RigidBody* AttachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;
    // The wheels of a body act in the physics step of the first of them, before Bullet's step:
    // set their torques from a component that runs earlier (the machine's root).
    void OnPhysicsStep() override;

private:
    friend class WheelSystem;
    // Suspension ray and spring: once per fixed step.
    void Cast(RigidBody& body, Vec3 bodyPosition, Quat bodyRotation);
    // Tyre and spin: once per sub-step.
    void SubStep(RigidBody& body, float h);
    // Spin of a wheel in the air: motor, damping and brake only.
    void FreeSpin(float h);
    // The tyre's frame, lever arms and effective masses for this fixed step.
    void PrepareTyre(RigidBody& body);
    // One round of the sideways friction, within the limit SubStep set.
    void SolveSideways(RigidBody& body);
    Vec3 MountPoint() const;
    Vec3 UpAxis() const;
    float Inertia() const { return 0.5f * mass * radius * radius; }

    float substepThreshold_ = 5.0f;
    int stepsBelow_ = 10;
    int stepsAbove_ = 5;

    float omega_ = 0;      // rad/s
    float spinAngle_ = 0;  // degrees, kept in [0, 360)
    bool grounded_ = false;
    WheelHit hit_;
    float compression_ = 0;      // metres from full extension
    float compressionSpeed_ = 0; // m/s, positive compressing
    float load_ = 0;             // suspension force this step
    float rayDistance_ = 0;      // along the suspension from the mount to the wheel centre

    WheelSystem* system_ = nullptr;
    // Pose of the mount relative to the body's object, refreshed from the transforms each step.
    Vec3 localMount_;
    Quat localRotation_;
    // Body pose used inside the step (Bullet's, ahead of the transforms).
    Vec3 stepMount_, stepUp_;
    Quat stepBodyRotation_;
    float lastSteer_ = 0;
    // Sideways friction of the running sub-step.
    bool sideReady_ = false;
    float sideLimit_ = 0, sideImpulse_ = 0, sideMass_ = 0;
    Vec3 sideDir_;
    btVector3 contactArm_{0, 0, 0}, applyArm_{0, 0, 0}, mountArm_{0, 0, 0}, centreArm_{0, 0, 0};
    float forwardMass_ = 0;
};

}  // namespace pg
