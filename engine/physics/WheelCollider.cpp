#include "engine/physics/WheelCollider.h"

#include <BulletDynamics/Dynamics/btActionInterface.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace pg {

namespace {
// Below this ground speed the slip ratio and slip angle are taken against this speed, so a
// standing tyre does not see an endless slip.
constexpr float kLowSpeed = 1.0f;
// A braked wheel this slow holds like static friction instead of sliding.
constexpr float kHoldSpeed = 0.5f;
// Rounds of the sideways friction shared between a body's wheels in each sub-step.
constexpr int kSideIterations = 4;
// Below this (m/s, rad/s) a body on wheels may fall asleep.
constexpr float kStillSpeed = 0.01f;
// The bump stop is this many times stiffer than the spring.
constexpr float kBumpStop = 10.0f;

float FiniteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// Takes `step` (>= 0) off a spin rate towards zero, stopping at zero instead of reversing.
float TowardsZero(float omega, float step) { return std::fabs(omega) <= step ? 0.0f : omega - std::copysign(step, omega); }

// Mass the contact feels along `dir` at `r` from the centre of mass.
float EffectiveMass(const btRigidBody& b, const btVector3& r, const btVector3& dir) {
    btVector3 rn = r.cross(dir);
    btVector3 ang = (b.getInvInertiaTensorWorld() * rn).cross(r);
    float inv = b.getInvMass() + dir.dot(ang);
    return inv > 1e-12f ? 1.0f / inv : 0.0f;
}
}  // namespace

float WheelFrictionCurve::Evaluate(float x) const {
    float bx = B * x;
    return D * stiffness * std::sin(C * std::atan(bx - E * (bx - std::atan(bx))));
}

// All the wheels of one physics world. The wheels of a body step together, before Bullet's step
// (from the first of them to run its physics step), so their forces and gravity meet in the same
// integration and a truck at rest really has no velocity. The action only counts Bullet's steps.
class WheelSystem : public btActionInterface {
public:
    explicit WheelSystem(PhysicsWorld& w) : world(w) { world.World()->addAction(this); }
    ~WheelSystem() override { world.World()->removeAction(this); }

    void updateAction(btCollisionWorld*, btScalar) override {
        ++stepId;
        stepped.clear();
    }
    void debugDraw(btIDebugDraw*) override {}

    void StepBodyOf(WheelCollider& wheel, float dt);

    PhysicsWorld& world;
    std::vector<WheelCollider*> wheels;
    uint64_t stepId = 0;
    // Bodies whose wheels have stepped in the running fixed step.
    std::map<const RigidBody*, uint64_t> stepped;

    static std::map<PhysicsWorld*, std::unique_ptr<WheelSystem>>& Systems() {
        static std::map<PhysicsWorld*, std::unique_ptr<WheelSystem>> s;
        return s;
    }
};

void WheelSystem::StepBodyOf(WheelCollider& wheel, float dt) {
    RigidBody* body = wheel.AttachedRigidbody();
    if (!body || !body->BulletBody() || body->World() != &world || body->IsKinematic()) {
        wheel.grounded_ = false;
        wheel.hit_ = {};
        wheel.FreeSpin(dt);
        wheel.spinAngle_ = mathf::Repeat(wheel.spinAngle_ + wheel.omega_ * kRad2Deg * dt, 360.0f);
        return;
    }
    auto [it, fresh] = stepped.try_emplace(body, stepId);
    if (!fresh && it->second == stepId) return;  // its wheels already stepped in this fixed step
    it->second = stepId;

    std::vector<WheelCollider*> list;
    for (WheelCollider* w : wheels)
        if (w->AttachedRigidbody() == body) list.push_back(w);
    btRigidBody& bt = *body->BulletBody();
    if (!bt.isActive()) {
        // A sleeping body stays asleep until a wheel is driven or steered; its wheels stand still.
        bool wake = false;
        for (WheelCollider* w : list) wake |= w->motorTorque != 0 || w->steerAngle != w->lastSteer_;
        if (!wake) {
            for (WheelCollider* w : list)
                if (w->grounded_) w->omega_ = 0;
            return;
        }
        bt.activate(true);
    } else if (bt.getLinearVelocity().length2() > kStillSpeed * kStillSpeed ||
               bt.getAngularVelocity().length2() > kStillSpeed * kStillSpeed) {
        // Bullet would put a slowly rolling or settling body to sleep mid-motion; on wheels it
        // sleeps only once it is really still.
        bt.activate(true);
    }
    // A body moved by code reaches Bullet only at the next sync; the wheels need it now.
    Transform& t = body->GetTransform();
    Vec3 p = t.Position();
    Quat q = t.Rotation();
    btTransform com(ToBt(body->InertiaTensorRotation()), ToBt(body->CenterOfMass()));
    btTransform expected = ToBt(p, q) * com;
    if ((expected.getOrigin() - bt.getWorldTransform().getOrigin()).length2() > 1e-8f ||
        std::fabs(expected.getRotation().dot(bt.getWorldTransform().getRotation())) < 1.0f - 1e-7f)
        world.SyncTransforms();

    int steps = 1;
    float v = FromBt(bt.getLinearVelocity()).Length();
    for (WheelCollider* w : list) {
        w->Cast(*body, p, q);
        w->PrepareTyre(*body);
        steps = std::max(steps, v < w->substepThreshold_ ? w->stepsBelow_ : w->stepsAbove_);
    }
    float h = dt / static_cast<float>(steps);
    // Bullet adds this step's gravity after the wheels have acted. Spread over the sub-steps
    // instead, so the dampers and tyres see the velocity the body really has; taken out again at
    // the end so that Bullet's own addition leaves the same result.
    // Half before and half after each sub-step: the wheels see the sub-step's mean velocity.
    btVector3 gravityStep = bt.getGravity() * bt.getLinearFactor() * h;
    for (int s = 0; s < steps; ++s) {
        bt.setLinearVelocity(bt.getLinearVelocity() + gravityStep * 0.5f);
        for (WheelCollider* w : list) w->SubStep(*body, h);
        for (int i = 0; i < kSideIterations; ++i)
            for (WheelCollider* w : list) w->SolveSideways(*body);
        bt.setLinearVelocity(bt.getLinearVelocity() + gravityStep * 0.5f);
    }
    bt.setLinearVelocity(bt.getLinearVelocity() - gravityStep * static_cast<float>(steps));
    for (WheelCollider* w : list) {
        w->lastSteer_ = w->steerAngle;
        w->spinAngle_ = mathf::Repeat(w->spinAngle_ + w->omega_ * kRad2Deg * dt, 360.0f);
        if (!std::isfinite(w->spinAngle_)) w->spinAngle_ = 0;
    }
}

namespace {
// Bullet's ray against a convex shape is an iterative cast whose error grows with the shape's
// size: on a ground box hundreds of metres wide it is off by centimetres to a decimetre from one
// step to the next, which a stiff spring turns into jitter. Boxes that stand alone (static
// ground, ramps) are hit exactly here instead. Returns false when the exact ray misses.
bool RefineBoxHit(const RayQuery& q, RaycastHit& h) {
    const btCollisionObject* o = h.collider ? h.collider->BulletObject() : nullptr;
    const btCollisionShape* shape = h.collider ? h.collider->BulletShape() : nullptr;
    if (!o || !shape || shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return true;
    const auto* box = static_cast<const btBoxShape*>(shape);
    btTransform inv = o->getWorldTransform().inverse();
    btVector3 from = inv * ToBt(q.origin);
    btVector3 to = inv * ToBt(q.origin + q.direction.Normalized() * q.maxDistance);
    btVector3 half = box->getHalfExtentsWithMargin();
    btScalar param = 1;
    btVector3 normal;
    if (!btRayAabb(from, to, -half, half, param, normal)) return false;
    h.distance = param * q.maxDistance;
    h.point = q.origin + q.direction.Normalized() * h.distance;
    // btRayAabb reports the face normal pointing into the box.
    h.normal = -FromBt(o->getWorldTransform().getBasis() * normal).Normalized();
    return true;
}
}  // namespace

WheelCollider::WheelCollider() = default;

WheelCollider::~WheelCollider() {
    if (system_) std::erase(system_->wheels, this);
}

void WheelCollider::ConfigureVehicleSubsteps(float speedThreshold, int stepsBelow, int stepsAbove) {
    if (!std::isfinite(speedThreshold) || stepsBelow < 1 || stepsAbove < 1) {
        Log::Warn("wheel sub-steps refused on " + Owner().Name() + ": need a finite threshold and at least 1 step");
        return;
    }
    substepThreshold_ = speedThreshold;
    stepsBelow_ = std::min(stepsBelow, 1000);
    stepsAbove_ = std::min(stepsAbove, 1000);
}

float WheelCollider::rpm() const { return omega_ * 60.0f / (2.0f * kPi); }

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    if (!grounded_) return false;
    hit = hit_;
    return true;
}

RigidBody* WheelCollider::AttachedRigidbody() const { return NearestLiveBody(GetTransform()); }

Vec3 WheelCollider::MountPoint() const { return GetTransform().TransformPoint(center); }

Vec3 WheelCollider::UpAxis() const {
    if (RigidBody* b = AttachedRigidbody()) return b->GetTransform().Up();
    return GetTransform().Up();
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
    Vec3 up = UpAxis();
    float down = std::clamp(rayDistance_, 0.0f, suspensionDistance);
    position = MountPoint() - up * down;
    rotation = GetTransform().Rotation() * Quat::Euler(0, steerAngle, 0) * Quat::Euler(spinAngle_, 0, 0);
}

void WheelCollider::OnEnable() {
    PhysicsWorld& w = PhysicsWorld::Of(Owner().GetScene());
    auto& systems = WheelSystem::Systems();
    auto it = systems.find(&w);
    if (it == systems.end()) it = systems.emplace(&w, std::make_unique<WheelSystem>(w)).first;
    system_ = it->second.get();
    system_->wheels.push_back(this);
    rayDistance_ = suspensionDistance;
    lastSteer_ = steerAngle;
}

void WheelCollider::OnPhysicsStep() {
    if (system_) system_->StepBodyOf(*this, Time::FixedDeltaTime());
}

void WheelCollider::OnDisable() {
    if (!system_) return;
    std::erase(system_->wheels, this);
    if (system_->wheels.empty()) {
        auto& systems = WheelSystem::Systems();
        systems.erase(&system_->world);
    }
    system_ = nullptr;
    grounded_ = false;
}

void WheelCollider::Cast(RigidBody& body, Vec3 bodyPosition, Quat bodyRotation) {
    // The wheel's place on the body, from the transforms (which agree with each other).
    Transform& bt = body.GetTransform();
    localMount_ = bt.InverseTransformPoint(MountPoint());
    localRotation_ = bt.Rotation().Inverse() * GetTransform().Rotation();
    Vec3 scale = bt.LossyScale();
    stepBodyRotation_ = bodyRotation;
    stepMount_ = bodyPosition + bodyRotation * Scale(localMount_, scale);
    stepUp_ = bodyRotation * Vec3::Up();

    RayQuery q;
    q.origin = stepMount_;
    q.direction = -stepUp_;
    q.maxDistance = suspensionDistance + radius;
    q.hitTriggers = false;
    q.ignoreBody = &body;
    RaycastHit h;
    if (radius > 0 && q.origin.IsFinite() && body.World()->Raycast(q, h) && RefineBoxHit(q, h)) {
        grounded_ = true;
        rayDistance_ = h.distance - radius;
        compression_ = suspensionDistance - rayDistance_;
        hit_.point = h.point;
        hit_.normal = h.normal;
        hit_.collider = h.collider;
    } else {
        grounded_ = false;
        rayDistance_ = suspensionDistance;
        compression_ = 0;
        compressionSpeed_ = 0;
        hit_ = {};
    }
}

void WheelCollider::FreeSpin(float h) {
    float inertia = std::max(Inertia(), 1e-3f);
    omega_ += h * (FiniteOr(motorTorque, 0) - wheelDampingRate * omega_) / inertia;
    float brakeStep = h * std::max(FiniteOr(brakeTorque, 0), 0.0f) / inertia;
    omega_ = TowardsZero(omega_, brakeStep);
    if (!std::isfinite(omega_)) omega_ = 0;
}

void WheelCollider::SubStep(RigidBody& body, float h) {
    sideReady_ = false;
    if (!grounded_) {
        FreeSpin(h);
        return;
    }
    btRigidBody& b = *body.BulletBody();
    const Vec3 up = stepUp_;
    const Vec3 n = hit_.normal;
    auto armVelocity = [&](const btVector3& arm) {
        return FromBt(b.getLinearVelocity() + b.getAngularVelocity().cross(arm));
    };

    // Suspension along the body's up axis through the mount.
    compressionSpeed_ = -Dot(armVelocity(mountArm_), up);
    float c = compression_;
    float spring = suspensionSpring.spring * c;
    if (c > suspensionDistance) spring += suspensionSpring.spring * kBumpStop * (c - suspensionDistance);
    float load = std::max(0.0f, spring + suspensionSpring.damper * compressionSpeed_);
    load = FiniteOr(load, 0);
    // The next sub-step sees the wheel moved on by this speed.
    compression_ = std::max(0.0f, c + compressionSpeed_ * h);
    // The ground pushes back along its normal: on level ground a leaning body is not shoved
    // sideways by its own springs; the tyres take what the slope asks of them.
    float along = std::max(Dot(n, up), 0.2f);
    b.applyImpulse(ToBt(n * (load * h / along)), centreArm_);
    hit_.force = load;

    const Vec3 f = hit_.forwardDir;
    const Vec3 s = hit_.sidewaysDir;
    const btVector3& r = contactArm_;
    const btVector3& rApp = applyArm_;
    Vec3 v = armVelocity(r);
    float vx = Dot(v, f);
    float vy = Dot(v, s);
    float inertia = std::max(Inertia(), 1e-3f);

    // Drive, wheel damping and rolling resistance turn the wheel first.
    omega_ += h * (FiniteOr(motorTorque, 0) - wheelDampingRate * omega_) / inertia;
    float rolling = rollingResistance * load * radius;
    float resist = h * rolling / inertia;
    omega_ = TowardsZero(omega_, resist);

    float brake = std::max(FiniteOr(brakeTorque, 0), 0.0f);
    // What holds a standing wheel: its brake, and its rolling resistance.
    float hold = brake + rolling;
    float massX = forwardMass_;
    float maxX = load * forwardFriction.Peak();
    float fx;
    bool held = hold > 0 && omega_ == 0 && std::fabs(vx) < kHoldSpeed;
    if (held) {
        // Standing or locked and slow: the tyre grips like static friction, up to the brake's and
        // the road's limit.
        hit_.forwardSlip = 0;
        float limit = std::min(maxX, hold / std::max(radius, 1e-3f));
        fx = std::clamp(-vx * massX / h, -limit, limit);
    } else {
        float surface = omega_ * radius;
        float slip = (surface - vx) / std::max(std::fabs(vx), kLowSpeed);
        hit_.forwardSlip = slip;
        fx = load * forwardFriction.Evaluate(slip);
        // Never push past rolling without slip within one sub-step (wheel and body together).
        float zero = (surface - vx) / (1.0f / std::max(massX, 1e-3f) + radius * radius / inertia);
        float limit = std::fabs(zero) / h;
        fx = std::clamp(fx, -limit, limit);
        omega_ -= h * fx * radius / inertia;
        float brakeStep = h * brake / inertia;
        omega_ = TowardsZero(omega_, brakeStep);
    }

    float alpha = std::atan2(vy, std::max(std::fabs(vx), kLowSpeed));
    hit_.sidewaysSlip = alpha;

    // Both directions share the grip; the rolling direction is served first.
    float maxAll = std::max(maxX, load * sidewaysFriction.Peak());
    fx = std::clamp(fx, -maxAll, maxAll);
    Vec3 impulse = f * (fx * h);
    if (impulse.IsFinite()) b.applyImpulse(ToBt(impulse), rApp);
    if (!std::isfinite(omega_)) omega_ = 0;

    // Sideways the tyre pushes with what its slip angle gives, but never more than stops the
    // contact sliding: solved together with the other wheels (SolveSideways), so a standing
    // machine stands instead of the wheels shoving it to and fro.
    float curve = std::fabs(load * sidewaysFriction.Evaluate(alpha));
    float room = std::sqrt(std::max(0.0f, maxAll * maxAll - fx * fx));
    sideLimit_ = std::isfinite(curve) ? std::min(curve, room) * h : 0.0f;
    sideImpulse_ = 0;
    sideReady_ = true;
}

void WheelCollider::PrepareTyre(RigidBody& body) {
    if (!grounded_) return;
    // Within one fixed step the body only changes speed, so the tyre's frame and lever arms
    // hold for every sub-step.
    btRigidBody& b = *body.BulletBody();
    const btVector3 comPos = b.getCenterOfMassPosition();
    const Vec3 up = stepUp_;
    const Vec3 n = hit_.normal;
    Vec3 wheelForward = stepBodyRotation_ * (localRotation_ * (Quat::Euler(0, steerAngle, 0) * Vec3::Forward()));
    Vec3 f = (wheelForward - n * Dot(wheelForward, n)).Normalized();
    if (f.SqrLength() < 0.5f) f = wheelForward;
    Vec3 s = Cross(n, f).Normalized();
    hit_.forwardDir = f;
    hit_.sidewaysDir = s;
    sideDir_ = s;
    mountArm_ = ToBt(stepMount_) - comPos;
    centreArm_ = ToBt(stepMount_ - up * std::clamp(rayDistance_, 0.0f, suspensionDistance)) - comPos;
    contactArm_ = ToBt(hit_.point) - comPos;
    applyArm_ = ToBt(hit_.point + up * forceAppPointDistance) - comPos;
    forwardMass_ = EffectiveMass(b, contactArm_, ToBt(f));
    btVector3 sd = ToBt(s);
    btVector3 ang = (b.getInvInertiaTensorWorld() * applyArm_.cross(sd)).cross(contactArm_);
    float inv = b.getInvMass() + sd.dot(ang);
    sideMass_ = inv > 1e-12f ? 1.0f / inv : 0.0f;
}

void WheelCollider::SolveSideways(RigidBody& body) {
    if (!sideReady_ || sideLimit_ <= 0) return;
    btRigidBody& b = *body.BulletBody();
    btVector3 sd = ToBt(sideDir_);
    float vy = sd.dot(b.getLinearVelocity() + b.getAngularVelocity().cross(contactArm_));
    float next = std::clamp(sideImpulse_ - vy * sideMass_, -sideLimit_, sideLimit_);
    float delta = next - sideImpulse_;
    if (!std::isfinite(delta)) return;
    sideImpulse_ = next;
    b.applyImpulse(sd * delta, applyArm_);
}

}  // namespace pg
