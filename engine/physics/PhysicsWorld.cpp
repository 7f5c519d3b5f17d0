/*
 * Runs the rigid body simulation of one scene on Bullet and reports its contacts. Adding or
 * removing a body or collider mostly marks the world dirty; SyncTransforms then builds shapes,
 * makes each collider either a child of its body's compound or an object of its own, and pushes
 * poses into Bullet. Step syncs, applies forces, steps Bullet, writes poses back, compares the
 * touching pairs with those of the last step and only then runs callbacks. Queries reuse the
 * synced state through SyncIfDirty. Ids from one shared counter order the compound children and
 * key the pairs.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/TriggerOverlap.h"

namespace pg {

namespace {

// What a Bullet object's user index says its user pointer is.
constexpr int kBodyTag = 1;
constexpr int kColliderTag = 2;

// Broadphase groups. Rays use Bullet's default group (1), which every mask includes.
constexpr int kQueryGroup = 1;
constexpr int kDynamicGroup = 2;
constexpr int kKinematicGroup = 4;
constexpr int kStaticGroup = 8;
constexpr int kBodyTriggerGroup = 16;
constexpr int kStaticTriggerGroup = 32;

// Which groups each group meets. Static and kinematic solids never meet each other (no
// response, no callbacks), and two static colliders never report.
int MaskFor(int group) {
    // PairFilter asks both sides, so a group added to one mask has no effect until the other mask
    // names it too. Kinematic (4) has mask 1+2+16+32 = 51 and static (8) has 1+2+16 = 19: neither
    // holds the other's bit, so the two never pair.
    switch (group) {
        case kDynamicGroup:
        case kBodyTriggerGroup:
            return kQueryGroup | kDynamicGroup | kKinematicGroup | kStaticGroup | kBodyTriggerGroup | kStaticTriggerGroup;
        case kKinematicGroup:
            return kQueryGroup | kDynamicGroup | kBodyTriggerGroup | kStaticTriggerGroup;
        case kStaticTriggerGroup:
            return kQueryGroup | kDynamicGroup | kKinematicGroup | kBodyTriggerGroup;
        case kStaticGroup:
            return kQueryGroup | kDynamicGroup | kBodyTriggerGroup;
        // Group 0 is what AddBodyToBullet gives a body without solid colliders, so it gets an
        // empty mask as well.
        default:
            return 0;
    }
}

// Closer than this, two colliders touch. Bullet keeps contact points a little beyond it, which
// keeps a resting contact from flickering.
constexpr float kContactOffset = 0.01f;

bool IsFinite(Quat q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

// Marked for destroy itself or through a parent: it goes at the end of the frame.
bool IsDoomed(const SceneObject& o) {
    // The walk starts at the object itself and goes up to the root, so a marked grandparent dooms
    // everything below it.
    for (const Transform* t = &o.transform; t; t = t->Parent())
        if (t->Owner().IsMarkedForDestroy()) return true;
    return false;
}

// A root has depth 0. WriteBack sorts bodies by this number.
int Depth(const Transform& t) {
    int d = 0;
    for (const Transform* p = t.Parent(); p; p = p->Parent()) ++d;
    return d;
}

// A null body means a static collider, which counts as not dynamic.
bool IsDynamic(const RigidBody* b) { return b && !b->IsKinematic(); }

// Wakes the dynamic bodies whose broadphase box meets the tested box. Lone colliders are plain
// collision objects, so the upcast gives null and they are passed over.
struct WakeCallback : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (auto* rb = btRigidBody::upcast(o); rb && !rb->isStaticOrKinematicObject()) rb->activate(true);
        return true;
    }
};

}  // namespace

// Tells the world its scene is being torn down, so that disabling its colliders does not send
// exit callbacks into a scene that is going away.
class PhysicsWorld::UnloadWatch : public EngineModule {
public:
    explicit UnloadWatch(PhysicsWorld& w) : world_(w) {}
    void SceneUnloading(Scene& scene) override {
        // Several worlds can exist at once, so only the one that belongs to the unloading scene
        // goes quiet. RemoveCollider reads the flag.
        if (PhysicsWorld::Find(scene) == &world_) world_.unloading_ = true;
    }
    PhysicsWorld& world_;
    // Set by the first Step that finds an engine. The destructor reads it so that it only removes
    // a module it really added.
    bool registered = false;
};

// Group and mask test, and no pairs between parts of one body.
class PhysicsWorld::PairFilter : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        // A custom filter callback replaces Bullet's own group and mask test, so that test has to
        // be repeated here, in both directions.
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        const RigidBody* b0 = OwnerBody(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const RigidBody* b1 = OwnerBody(static_cast<const btCollisionObject*>(p1->m_clientObject));
        // Two static colliders both have a null owner, and null equal to null must not count as
        // one body; hence the check on b0.
        return !(b0 && b0 == b1);
    }
    // Works for both kinds of object: a body's own compound, and a lone collider that hangs on a
    // body as a trigger. Bullet can call the filter as soon as an object is added, so the user
    // pointer, the index and body_ must be set before that.
    static const RigidBody* OwnerBody(const btCollisionObject* o) {
        if (!o) return nullptr;
        if (o->getUserIndex() == kBodyTag) return static_cast<const RigidBody*>(o->getUserPointer());
        if (o->getUserIndex() == kColliderTag) return static_cast<const Collider*>(o->getUserPointer())->body_;
        return nullptr;
    }
};

// Box triggers meet the height field through an overlap test of their own; every other pair goes
// through Bullet's narrow phase.
class PhysicsWorld::Dispatcher : public btCollisionDispatcher {
public:
    Dispatcher(btCollisionConfiguration* config, PhysicsWorld& world) : btCollisionDispatcher(config), world_(world) {
        // The near callback is a plain function pointer without a context argument, so Near gets
        // back to the world by casting the dispatcher it is handed.
        setNearCallback(&Near);
    }

private:
    static void Near(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
        auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        if (!IsTriggerOnHeightfield(*o0, *o1)) {
            btCollisionDispatcher::defaultNearCallback(pair, d, info);
            return;
        }
        // No contact points for this pair: a manifold left from before would report them.
        if (pair.m_algorithm) {
            // freeCollisionAlgorithm only gives back the memory, so the destructor has to run by
            // hand first; it lets go of the manifold. The pointer is then cleared so that Bullet
            // does not use the freed algorithm again.
            pair.m_algorithm->~btCollisionAlgorithm();
            d.freeCollisionAlgorithm(pair.m_algorithm);
            pair.m_algorithm = nullptr;
        }
        // Bullet turns down a pair whose two objects are both inactive. A trigger on a body has
        // deactivation disabled, so sleeping does not stop its test.
        if (!d.needsCollision(o0, o1)) return;
        // The broadphase gives the pair in either order, while the overlap test wants the box
        // first.
        const bool boxFirst = o0->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE;
        if (BoxTouchesHeightfield(boxFirst ? *o0 : *o1, boxFirst ? *o1 : *o0, kContactOffset))
            static_cast<Dispatcher&>(d).world_.groundTouches_.emplace_back(o0, o1);
    }
    PhysicsWorld& world_;
};

namespace {
// Bullet's pools hold 4096 contact manifolds and pair algorithms up front (4.4 MB a world); a
// level touches a few dozen pairs. Past the pools Bullet allocates as it goes.
btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}
}  // namespace

// The Bullet parts hold raw pointers to one another, and C++ initialises members in the order they
// are declared. The configuration, dispatcher, broadphase and solver must therefore be declared
// before world_, which also makes them outlive it on destruction.
PhysicsWorld::PhysicsWorld()
    : config_(std::make_unique<btDefaultCollisionConfiguration>(PoolSizes())),
      dispatcher_(std::make_unique<Dispatcher>(config_.get(), *this)),
      filter_(std::make_unique<PairFilter>()),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                        config_.get())),
      unloadWatch_(std::make_unique<UnloadWatch>(*this)) {
    // Installed before anything is added, so no pair is ever made without the filter.
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
    // Static colliders only move when code moves them, and then their box is updated at once.
    world_->setForceUpdateAllAabbs(false);
    // Kept as a copy so that Step can tell when the global value has changed.
    gravity_ = Physics::Gravity();
    world_->setGravity(ToBt(gravity_));
}

PhysicsWorld::~PhysicsWorld() {
    // Objects kept across a load in the same frame are still here: they go to their new scene.
    MoveStraysToTheirScenes();
    if (!colliders_.empty() || !bodies_.empty())
        Log::Warn("physics world destroyed with " + std::to_string(colliders_.size()) + " colliders and " +
                  std::to_string(bodies_.size()) + " bodies still in it; they leave it now");
    for (Collider* c : colliders_) {
        // No compound is rebuilt here, since every body leaves in the next loop. The components
        // outlive this world, so their back pointers are cleared.
        DetachCollider(*c, false);
        c->world_ = nullptr;
    }
    for (RigidBody* b : bodies_) {
        // Bullet keeps raw pointers to its bodies, so each one must leave the dynamics world
        // before body_ is freed.
        RemoveBodyFromBullet(*b);
        b->solids_.clear();
        b->triggers_.clear();
        b->body_.reset();
        b->world_ = nullptr;
    }
    if (unloadWatch_->registered && Engine::Exists()) Engine::Get().RemoveModule(unloadWatch_.get());
}

void PhysicsWorld::MoveStraysToTheirScenes() {
    if (!scene_) return;
    // The strays are gathered first because RemoveBody and RemoveCollider erase from the very
    // lists being walked.
    std::vector<RigidBody*> bodies;
    std::vector<Collider*> colliders;
    for (RigidBody* b : bodies_)
        if (&b->Owner().GetScene() != scene_) bodies.push_back(b);
    for (Collider* c : colliders_)
        if (&c->Owner().GetScene() != scene_) colliders.push_back(c);
    for (RigidBody* b : bodies) {
        // RemoveBody saves the velocities into the component and AddBody reads them from there, so
        // a moving body keeps its speed in the new world.
        RemoveBody(*b);
        PhysicsWorld::Of(b->Owner().GetScene()).AddBody(*b);
    }
    for (Collider* c : colliders) {
        // Without notification the pairs are dropped silently: what stays in the old scene gets no
        // exit callback.
        RemoveCollider(*c, false);
        PhysicsWorld::Of(c->Owner().GetScene()).AddCollider(*c);
    }
}

// This is the value last handed to Bullet. A change to Physics::Gravity() shows up here after the
// next Step.
Vec3 PhysicsWorld::Gravity() const { return gravity_; }

// ---------------- registration ----------------

void PhysicsWorld::AddBody(RigidBody& b) {
    if (b.world_ == this) return;
    // The first body or collider to register decides which scene this world serves.
    if (!scene_) scene_ = &b.Owner().GetScene();
    b.world_ = this;
    b.id_ = nextId_++;
    b.compound_ = std::make_unique<btCompoundShape>();
    b.empty_ = std::make_unique<btEmptyShape>();
    // No motion state is given, as poses are copied by hand in PushBodies and WriteBack. The empty
    // shape stands in until RebuildBody has the compound ready.
    btRigidBody::btRigidBodyConstructionInfo info(b.mass_, nullptr, b.empty_.get(), ToBt(b.inertia_));
    // Bullet multiplies the two frictions of a contact; this gives the usual 0.6 between two
    // default surfaces.
    info.m_friction = 0.7746f;
    // Both limits lie well under Bullet's defaults of 0.8 and 1.0, so a body that creeps along
    // slowly is not put to sleep.
    info.m_linearSleepingThreshold = 0.1f;
    info.m_angularSleepingThreshold = 0.1f;
    b.body_ = std::make_unique<btRigidBody>(info);
    b.body_->setUserPointer(&b);
    b.body_->setUserIndex(kBodyTag);
    b.body_->setLinearVelocity(ToBt(b.velocity_));
    b.body_->setAngularVelocity(ToBt(b.angularVelocity_));
    // The body is not in the dynamics world yet. Either of these two flags makes the next
    // SyncTransforms call RebuildBody, which places it and adds it.
    b.shapeDirty_ = true;
    b.inBulletWorld_ = false;
    // Step refuses a dt of 0, so this never equals a real step length and the damping is applied
    // on the first one.
    b.dampingDt_ = 0;
    b.ApplyMassProperties();
    bodies_.push_back(&b);
    dirty_ = true;
}

void PhysicsWorld::RemoveBody(RigidBody& b) {
    if (b.world_ != this) return;
    // Waking needs the broadphase box, so it has to come before the body is taken out.
    if (b.body_ && b.inBulletWorld_) WakeAround(*b.body_);
    // Its colliders stay registered and find their new place (static, or a body further up) at
    // the next sync.
    for (Collider* c : b.solids_) {
        c->mode_ = Collider::Mode::Off;
        c->body_ = nullptr;
    }
    b.solids_.clear();
    // The loop runs over a copy because DetachCollider erases from triggers_.
    for (Collider* c : std::vector<Collider*>(b.triggers_)) DetachCollider(*c, false);
    b.triggers_.clear();
    // Catches colliders that point at this body but are in neither list, namely those attached as
    // Shapeless.
    for (Collider* c : colliders_)
        if (c->body_ == &b) DetachCollider(*c, false);
    RemoveBodyFromBullet(b);
    // Read before the Bullet body is freed, so that adding the component again carries on with the
    // same motion.
    if (b.body_) {
        b.velocity_ = FromBt(b.body_->getLinearVelocity());
        b.angularVelocity_ = FromBt(b.body_->getAngularVelocity());
    }
    // The body goes before the shapes it points to.
    b.body_.reset();
    b.compound_.reset();
    b.empty_.reset();
    b.pendingForce_ = b.pendingTorque_ = {};
    std::erase(bodies_, &b);
    b.world_ = nullptr;
    dirty_ = true;
}

void PhysicsWorld::AddCollider(Collider& c) {
    if (c.world_ == this) return;
    if (!scene_) scene_ = &c.Owner().GetScene();
    c.world_ = this;
    c.id_ = nextId_++;
    // Nothing is built here. The dirty shape and the Off mode make ResolveColliders create the
    // shape and attach the collider at the next sync.
    c.shapeDirty_ = true;
    c.mode_ = Collider::Mode::Off;
    colliders_.push_back(&c);
    dirty_ = true;
}

// Order matters. The exits are queued while the pairs still exist, then the collider leaves
// Bullet, and the callbacks run last, when the lists are consistent again. Called from inside a
// callback, DeliverQueued returns at once and the outer delivery loop sends the exits.
void PhysicsWorld::RemoveCollider(Collider& c, bool notify) {
    if (c.world_ != this) return;
    if (notify && !unloading_)
        EndPairsOf(c);
    else
        for (auto it = pairs_.begin(); it != pairs_.end();)
            it = (it->first.first == c.id_ || it->first.second == c.id_) ? pairs_.erase(it) : std::next(it);
    DetachCollider(c, true);
    // Freed after the detach, since until then a Bullet object or compound points to this shape.
    c.shape_.reset();
    c.shapeDirty_ = true;
    std::erase(colliders_, &c);
    c.world_ = nullptr;
    dirty_ = true;
    if (notify && !unloading_) DeliverQueued();
}

// ---------------- attachment ----------------

RigidBody* PhysicsWorld::FindBody(const Collider& c) const {
    // The nearest body wins, starting with the collider's own object. A body not registered in
    // this world is passed over and the search goes on upwards.
    for (const Transform* t = &c.GetTransform(); t; t = t->Parent())
        for (auto& comp : t->Owner().Components())
            if (auto* b = dynamic_cast<RigidBody*>(comp.get()); b && b->world_ == this) return b;
    return nullptr;
}

void PhysicsWorld::ResolveColliders() {
    for (Collider* c : colliders_) {
        Vec3 scale = c->GetTransform().LossyScale();
        // The scale is built into the shape, so any change of it needs a new shape and not just a
        // new pose.
        if (c->shapeDirty_ || !(scale == c->shapeScale_)) RebuildShape(*c);
        RigidBody* want = FindBody(*c);
        // Off covers new colliders, those whose body was removed and those whose shape was just
        // rebuilt. The other two tests catch a new parent body and a switched trigger flag.
        if (c->mode_ == Collider::Mode::Off || c->body_ != want || c->asTrigger_ != c->isTrigger_) {
            DetachCollider(*c, true);
            AttachCollider(*c, want);
        } else if (c->mode_ == Collider::Mode::Child) {
            Vec3 p;
            Quat r;
            // A child has no Bullet object of its own to move. If its pose within the body differs
            // from the one last built in, the whole compound is marked for rebuilding.
            c->body_->RelativePose(*c, p, r);
            if (!(p == c->relPosition_) || !(r == c->relRotation_)) c->body_->shapeDirty_ = true;
        }
    }
}

void PhysicsWorld::RebuildShape(Collider& c) {
    // The old shape must be out of Bullet before it is replaced. This also leaves the mode Off,
    // which makes ResolveColliders attach the collider again.
    if (c.mode_ != Collider::Mode::Off) DetachCollider(c, true);
    Vec3 scale = c.GetTransform().LossyScale();
    c.shape_ = c.CreateShape(scale);
    c.shapeScale_ = scale;
    c.shapeDirty_ = false;
}

void PhysicsWorld::AttachCollider(Collider& c, RigidBody* body) {
    // Set before addCollisionObject, because the pair filter reads the owner body from here.
    c.body_ = body;
    // Remembers the flag the collider was attached with. ResolveColliders compares it with the
    // current one, and CollectEvents uses it to tell triggers from solids.
    c.asTrigger_ = c.isTrigger_;
    if (!c.shape_) {
        // A mode of its own, not Off, so that syncs do not retry the attachment until the shape is
        // marked dirty or the scale changes.
        c.mode_ = Collider::Mode::Shapeless;
        return;
    }
    if (body && !c.isTrigger_) {
        c.mode_ = Collider::Mode::Child;
        body->solids_.push_back(&c);
        // The position in solids_ is also the child index in the compound, which ColliderFor
        // relies on. Sorting by id makes that order independent of the order of attachment.
        std::sort(body->solids_.begin(), body->solids_.end(),
                  [](const Collider* x, const Collider* y) { return x->id_ < y->id_; });
        body->shapeDirty_ = true;
        return;
    }
    c.mode_ = Collider::Mode::Alone;
    c.object_ = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *c.object_;
    o.setCollisionShape(c.shape_.get());
    // A trigger on a body is kinematic because it is moved along with the body by hand.
    int flags = body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    o.setUserPointer(&c);
    o.setUserIndex(kColliderTag);
    // The same value as for bodies, since Bullet multiplies the two: 0.7746 x 0.7746 is about 0.6
    // for a body on a static collider as well.
    o.setFriction(0.7746f);
    // Forced, because the pushed pose left from an earlier attachment may equal the current one
    // while this object is new. It comes before the add so that the first broadphase box is in the
    // right place.
    PlaceAlone(c, true);
    int group = c.isTrigger_ ? (body ? kBodyTriggerGroup : kStaticTriggerGroup) : kStaticGroup;
    world_->addCollisionObject(&o, group, MaskFor(group));
    // A body's trigger is checked every step; static things only when something active meets them.
    o.forceActivationState(body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    // A static collider may have appeared against sleeping bodies, which would not notice it until
    // woken.
    if (body)
        body->triggers_.push_back(&c);
    else
        WakeAround(o);
}

// Pass false for rebuildBody when the caller is taking the body apart anyway. Whatever the mode
// was, the collider ends up Off and without a body.
void PhysicsWorld::DetachCollider(Collider& c, bool rebuildBody) {
    switch (c.mode_) {
        case Collider::Mode::Child:
            if (RigidBody* b = c.body_) {
                std::erase(b->solids_, &c);
                b->shapeDirty_ = true;
                // Now: the compound must not keep the collider's shape past this call.
                if (rebuildBody && b->body_) RebuildBody(*b);
            }
            break;
        case Collider::Mode::Alone:
            if (c.object_) {
                // Bodies resting on a static collider must not stay asleep in the air.
                if (!c.body_) WakeAround(*c.object_);
                // The world holds a raw pointer, so the object is removed before it is freed.
                world_->removeCollisionObject(c.object_.get());
                c.object_.reset();
            }
            if (c.body_) std::erase(c.body_->triggers_, &c);
            break;
        default:
            break;
    }
    c.mode_ = Collider::Mode::Off;
    c.body_ = nullptr;
}

void PhysicsWorld::PlaceAlone(Collider& c, bool force) {
    if (!c.object_) return;
    Vec3 p = c.WorldCenter();
    Quat r = c.GetTransform().Rotation();
    if (!force && p == c.pushedPosition_ && r == c.pushedRotation_) return;
    // A non-finite pose never reaches Bullet. The pushed pose is left alone too, so the object
    // stays where it last was and the next sync tries again.
    if (!p.IsFinite() || !IsFinite(r)) return;
    btTransform t = ToBt(p, r);
    c.object_->setWorldTransform(t);
    c.object_->setInterpolationWorldTransform(t);
    c.pushedPosition_ = p;
    c.pushedRotation_ = r;
    // Not in the world yet, as when AttachCollider calls this: there is no box to update and
    // nobody to wake.
    if (!c.object_->getBroadphaseHandle()) return;
    bool isStatic = !c.body_;
    // Woken twice on purpose. The first call uses the old box, so a crate asleep on a platform
    // that is moved away starts to fall; the second uses the new box and wakes whatever the
    // platform now meets.
    if (isStatic) WakeAround(*c.object_);
    world_->updateSingleAabb(c.object_.get());
    if (isStatic) WakeAround(*c.object_);
}

// Recomputes mass distribution, centre of mass and principal axes from the solid colliders,
// refills the compound relative to that frame and adds the body to Bullet again. It divides by
// mass_, which must not be zero.
void PhysicsWorld::RebuildBody(RigidBody& b) {
    if (!b.body_) return;
    struct Part {
        Collider* c;
        btTransform rel;
        float volume;
    };
    std::vector<Part> parts;
    float totalVolume = 0;
    for (Collider* c : b.solids_) {
        Vec3 p;
        Quat r;
        b.RelativePose(*c, p, r);
        // Kept so that ResolveColliders can tell when a collider has moved within its body.
        c->relPosition_ = p;
        c->relRotation_ = r;
        float v = std::max(0.0f, c->Volume(c->shapeScale_));
        parts.push_back({c, ToBt(p, r), v});
        totalVolume += v;
    }
    // Mass shared by volume (evenly when every collider is flat).
    auto massOf = [&](const Part& part) {
        // With a mass of 10 and volumes 3 and 1 the parts weigh 7.5 and 2.5; two flat colliders
        // get 5 each. Next to a part with volume, a flat one weighs nothing. Without parts this is
        // never called, so the count is not zero.
        return totalVolume > 0 ? b.mass_ * part.volume / totalVolume : b.mass_ / static_cast<float>(parts.size());
    };
    btVector3 centroid(0, 0, 0);
    // The mean of the part positions weighted by mass: 7.5 kg at x = 0 and 2.5 kg at x = 2 put the
    // centre at x = 0.5.
    for (const Part& part : parts) centroid += part.rel.getOrigin() * (massOf(part) / b.mass_);
    btMatrix3x3 tensor;
    if (parts.empty()) {
        // No shape: inertia of a 1 m cube of the same mass.
        float i = b.mass_ / 6.0f;
        // A solid cube with side 1 has m(1 + 1)/12 = m/6 about each axis, so 12 kg gives 2.
        tensor.setValue(i, 0, 0, 0, i, 0, 0, 0, i);
    } else {
        tensor.setValue(0, 0, 0, 0, 0, 0, 0, 0, 0);
        for (const Part& part : parts) {
            float m = massOf(part);
            Vec3 pi = part.c->PrincipalInertia(m, part.c->shapeScale_);
            const btMatrix3x3& rot = part.rel.getBasis();
            btMatrix3x3 diag(pi.x, 0, 0, 0, pi.y, 0, 0, 0, pi.z);
            // PrincipalInertia is given along the collider's own axes; this turns it into the axes
            // of the body, where the parts can be summed.
            btMatrix3x3 local = rot * diag * rot.transpose();
            // Parallel axes: about the centroid of the whole body.
            btVector3 d = part.rel.getOrigin() - centroid;
            float d2 = d.length2();
            // This matrix times m is what the offset adds. For 2 kg sitting 3 m away along x it
            // adds nothing about x and 2 x 9 = 18 about y and z.
            btMatrix3x3 shift(d2 - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(), d2 - d.y() * d.y(),
                              -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(), d2 - d.z() * d.z());
            for (int i = 0; i < 3; ++i) tensor[i] += local[i] + shift[i] * m;
        }
    }
    btMatrix3x3 axes = btMatrix3x3::getIdentity();
    // Bullet takes the inertia as three diagonal values only. The tensor is therefore turned into
    // its principal axes, and axes becomes the rotation from that frame to the object's.
    tensor.diagonalize(axes, 1e-9f, 32);
    // Tiny moments (flat colliders) would spin without limit.
    float floor = b.mass_ * 1e-6f;
    b.inertia_ = {std::max(tensor[0][0], floor), std::max(tensor[1][1], floor), std::max(tensor[2][2], floor)};
    btQuaternion axesRot;
    axes.getRotation(axesRot);
    b.inertiaRotation_ = FromBt(axesRot).Normalized();
    // A centre of mass set explicitly wins over the computed one.
    if (!b.comSet_) b.centerOfMass_ = FromBt(centroid);
    // The pose of Bullet's body frame within the object's frame. Everywhere in this class, Bullet
    // pose = object pose * comFrame_, and WriteBack goes back with the inverse.
    b.comFrame_ = btTransform(axes, ToBt(b.centerOfMass_));

    btTransform toCom = b.comFrame_.inverse();
    btCompoundShape& compound = *b.compound_;
    while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    // Children are added in the order of solids_, so that child i in a contact or ray hit is
    // solids_[i].
    for (const Part& part : parts) compound.addChildShape(toCom * part.rel, part.c->shape_.get());
    // Adding a child only widens the bounds. Recomputing them drops the space of children that
    // were taken out.
    compound.recalculateLocalAabb();

    // Re-adding also drops contacts that named the old child indices.
    RemoveBodyFromBullet(b);
    b.body_->setCollisionShape(parts.empty() ? static_cast<btCollisionShape*>(b.empty_.get()) : b.compound_.get());
    b.ApplyMassProperties();
    Transform& t = b.GetTransform();
    Vec3 pos = t.Position();
    Quat rot = t.Rotation();
    btTransform world = ToBt(pos, rot) * b.comFrame_;
    b.body_->setWorldTransform(world);
    b.body_->setInterpolationWorldTransform(world);
    // The world-space inertia depends on the orientation, so this follows the new transform.
    b.body_->updateInertiaTensor();
    // Recording the pose just pushed keeps PushBodies from taking it for a teleport, and WriteBack
    // from rewriting an object that the step did not move.
    b.syncedPosition_ = pos;
    b.syncedRotation_ = rot;
    b.writtenTransform_ = world;
    AddBodyToBullet(b);
    b.shapeDirty_ = false;
}

void PhysicsWorld::AddBodyToBullet(RigidBody& b) {
    if (b.inBulletWorld_ || !b.body_) return;
    // A body without a shape still moves but meets nothing.
    int group = b.solids_.empty() ? 0 : (b.kinematic_ ? kKinematicGroup : kDynamicGroup);
    world_->addRigidBody(b.body_.get(), group, MaskFor(group));
    b.group_ = group;
    b.inBulletWorld_ = true;
    // Kinematic bodies are moved by code and must never fall asleep. A dynamic one is woken
    // because its support may have changed with the rebuild.
    if (b.kinematic_)
        b.body_->forceActivationState(DISABLE_DEACTIVATION);
    else
        b.body_->activate(true);
}

void PhysicsWorld::RemoveBodyFromBullet(RigidBody& b) {
    if (!b.inBulletWorld_ || !b.body_) return;
    world_->removeRigidBody(b.body_.get());
    b.inBulletWorld_ = false;
}

// Uses the box stored in the broadphase, so whether it is called before or after updateSingleAabb
// decides which place is woken. An object outside the world has no handle and wakes nothing.
void PhysicsWorld::WakeAround(const btCollisionObject& o) {
    const btBroadphaseProxy* h = o.getBroadphaseHandle();
    if (!h) return;
    WakeCallback cb;
    broadphase_->aabbTest(h->m_aabbMin, h->m_aabbMax, cb);
}

void PhysicsWorld::RefreshContacts(Collider& c) {
    if (c.world_ != this) return;
    btCollisionObject* o = c.object_.get();
    // A child collider has no object of its own, so the contacts of its whole body are refreshed.
    if (c.mode_ == Collider::Mode::Child && c.body_) o = c.body_->body_.get();
    if (!o || !o->getBroadphaseHandle()) return;
    world_->updateSingleAabb(o);
    // Throws away the cached contact data of each pair but keeps the pairs, so the next step
    // computes their contacts afresh.
    broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(o->getBroadphaseHandle(), dispatcher_.get());
    WakeAround(*o);
}

// ---------------- stepping ----------------

void PhysicsWorld::SyncTransforms() {
    // While Bullet steps it walks its own lists, so nothing may be added, removed or rebuilt.
    if (stepping_) return;
    // Must come first, because attaching and detaching colliders is what marks bodies dirty for
    // the rebuild below. Poses are pushed after that, into bodies that are already in the world.
    ResolveColliders();
    for (RigidBody* b : bodies_)
        if (b->shapeDirty_ || !b->inBulletWorld_) RebuildBody(*b);
    PushBodies();
    for (Collider* c : colliders_)
        if (c->mode_ == Collider::Mode::Alone) PlaceAlone(*c, false);
    dirty_ = false;
}

void PhysicsWorld::PushBodies() {
    for (RigidBody* b : bodies_) {
        if (!b->body_ || !b->inBulletWorld_) continue;
        Transform& t = b->GetTransform();
        Vec3 p = t.Position();
        Quat r = t.Rotation();
        // Only the world transform is set. The interpolation transform keeps the old pose, and
        // Bullet divides the difference by the step: 0.1 m in 0.02 s becomes 5 m/s, which pushes
        // the bodies it hits.
        if (b->kinematic_) {
            // Bullet derives the kinematic velocity from where it was to this target.
            b->body_->setWorldTransform(ToBt(p, r) * b->comFrame_);
            world_->updateSingleAabb(b->body_.get());
            b->syncedPosition_ = p;
            b->syncedRotation_ = r;
            continue;
        }
        // The synced pose is what physics itself last read or wrote, so a difference means that
        // other code moved the object.
        if (p == b->syncedPosition_ && r == b->syncedRotation_) continue;
        // Moved by code: teleport, keeping the velocities.
        btTransform world = ToBt(p, r) * b->comFrame_;
        b->body_->setWorldTransform(world);
        // Setting both transforms makes this a jump and not a movement.
        b->body_->setInterpolationWorldTransform(world);
        b->body_->updateInertiaTensor();
        b->body_->activate(true);
        world_->updateSingleAabb(b->body_.get());
        b->syncedPosition_ = p;
        b->syncedRotation_ = r;
        b->writtenTransform_ = world;
    }
}

void PhysicsWorld::ApplyPendingForces(float dt) {
    for (RigidBody* b : bodies_) {
        if (!b->body_) continue;
        // The damping depends on the step length, so it is worked out again only when that
        // changes.
        if (b->dampingDt_ != dt) b->ApplyDamping(dt);
        if (b->pendingForce_ == Vec3{} && b->pendingTorque_ == Vec3{}) continue;
        // Force becomes a change of velocity: 20 N on 2 kg for 0.02 s adds 0.2 m/s. A kinematic
        // body ignores its forces, but they are still cleared below and cannot pile up until it
        // turns dynamic.
        if (!b->kinematic_)
            b->ChangeVelocity(b->pendingForce_ * (dt / b->mass_), b->InverseInertiaWorld(b->pendingTorque_) * dt);
        b->pendingForce_ = b->pendingTorque_ = {};
    }
}

void PhysicsWorld::Step(float dt) {
    if (!std::isfinite(dt) || dt <= 0) {
        Log::Warn("physics step of " + std::to_string(dt) + " s refused");
        return;
    }
    // Registered here, outside the engine's walks over its modules.
    if (!unloadWatch_->registered && Engine::Exists()) {
        Engine::Get().AddModule(unloadWatch_.get());
        unloadWatch_->registered = true;
    }
    Vec3 g = Physics::Gravity();
    if (!(g == gravity_)) {
        gravity_ = g;
        world_->setGravity(ToBt(g));
        // Sleeping bodies have to be woken, or they would hang where they are under the new
        // gravity.
        for (RigidBody* b : bodies_) {
            b->ApplyMassProperties();
            if (b->body_ && !b->kinematic_) b->body_->activate(true);
        }
    }
    // An object kept across scene loads changes scene under its components.
    MoveStraysToTheirScenes();
    SyncTransforms();
    ApplyPendingForces(dt);
    // Taken after the pending forces, so the impact speeds in CollectEvents include them, but
    // before the solver changes the velocities.
    for (RigidBody* b : bodies_) {
        if (!b->body_) continue;
        b->preLinear_ = FromBt(b->body_->getLinearVelocity());
        b->preAngular_ = FromBt(b->body_->getAngularVelocity());
        b->preCom_ = FromBt(b->body_->getWorldTransform().getOrigin());
    }
    stepping_ = true;
    // The near callback fills this list during the step, so what the previous step left must go
    // first.
    groundTouches_.clear();
    // With no sub-steps allowed, Bullet makes a single step of exactly dt instead of cutting time
    // into fixed slices.
    world_->stepSimulation(dt, 0);
    stepping_ = false;
    for (RigidBody* b : bodies_)
        if (b->body_ && !b->kinematic_) b->ZeroFrozenVelocity();
    // Callbacks come last. By then the transforms hold the new poses and Bullet has finished, so a
    // callback can move, disable or destroy things.
    WriteBack();
    CollectEvents();
    DeliverQueued();
}

void PhysicsWorld::WriteBack() {
    // Parents first: writing a parent moves its children's world poses.
    std::vector<std::pair<int, RigidBody*>> order;
    order.reserve(bodies_.size());
    for (RigidBody* b : bodies_) order.emplace_back(Depth(b->GetTransform()), b);
    // Stable, so bodies of equal depth keep the order in which they were registered.
    std::stable_sort(order.begin(), order.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (auto& [depth, b] : order) {
        if (!b->body_ || b->kinematic_ || !b->inBulletWorld_) continue;
        const btTransform& world = b->body_->getWorldTransform();
        // A sleeping or resting body has exactly the transform written last time. Skipping it
        // keeps rounding errors from creeping into its object.
        if (world == b->writtenTransform_) continue;
        btTransform objectPose = world * b->comFrame_.inverse();
        Vec3 p = FromBt(objectPose.getOrigin());
        Quat r = FromBt(objectPose.getRotation()).Normalized();
        if (!p.IsFinite() || !IsFinite(r)) {
            Log::Error("body on " + b->Owner().Name() + " left the simulation (non-finite pose); put back and stopped");
            // writtenTransform_ is the last good pose and the object's transform was not touched,
            // so the two still agree.
            b->body_->setWorldTransform(b->writtenTransform_);
            b->body_->setInterpolationWorldTransform(b->writtenTransform_);
            b->body_->setLinearVelocity(btVector3(0, 0, 0));
            b->body_->setAngularVelocity(btVector3(0, 0, 0));
            continue;
        }
        Transform& t = b->GetTransform();
        t.SetPosition(p);
        t.SetRotation(r);
        b->writtenTransform_ = world;
        // Read back instead of storing p and r: under a parent the pose passes through local space
        // and may come back slightly rounded. Storing p and r could then make PushBodies see a
        // teleport at the next sync.
        b->syncedPosition_ = t.Position();
        b->syncedRotation_ = t.Rotation();
    }
    // Once all bodies have their final poses, the triggers attached to them follow at once,
    // without waiting for the next sync.
    for (RigidBody* b : bodies_)
        for (Collider* c : b->triggers_) PlaceAlone(*c, false);
}

// ---------------- contacts ----------------

Collider* PhysicsWorld::ColliderFor(const btCollisionObject* o, int childIndex) const {
    if (!o) return nullptr;
    if (o->getUserIndex() == kColliderTag) {
        auto* c = static_cast<Collider*>(o->getUserPointer());
        return c->world_ == this ? c : nullptr;
    }
    if (o->getUserIndex() == kBodyTag) {
        auto* b = static_cast<RigidBody*>(o->getUserPointer());
        if (b->world_ != this) return nullptr;
        if (childIndex >= 0 && childIndex < static_cast<int>(b->solids_.size())) return b->solids_[childIndex];
        // Without a usable index the answer is clear only if the body has a single solid collider;
        // otherwise the result is null.
        return b->solids_.size() == 1 ? b->solids_[0] : nullptr;
    }
    return nullptr;
}

RigidBody* PhysicsWorld::BodyFor(const btCollisionObject* o) const {
    if (!o) return nullptr;
    if (o->getUserIndex() == kBodyTag) {
        auto* b = static_cast<RigidBody*>(o->getUserPointer());
        return b->world_ == this ? b : nullptr;
    }
    // A trigger on a body leads to that body, a static collider to null.
    if (Collider* c = ColliderFor(o, -1)) return c->body_;
    return nullptr;
}

void PhysicsWorld::CollectEvents() {
    struct Touch {
        Ref<Collider> a, b;
        PairKind kind;
        std::vector<ContactPoint> contacts;
        Vec3 impulse;
        Vec3 relativeVelocity;
    };
    // Impact speeds come from the velocities the bodies had before the step resolved them.
    auto preStepVelocityAt = [](const RigidBody* b, Vec3 p) {
        // Velocity of a point on a turning body: with no linear speed, a spin of 2 rad/s about z
        // moves a point 1 m out along x at 2 m/s along y. A static side has zero velocity.
        return b ? b->preLinear_ + Cross(b->preAngular_, p - b->preCom_) : Vec3{};
    };
    // Sorted by the id pair, so events go out in the order of registration ids and not in Bullet's
    // manifold order.
    std::map<PairKey, Touch> now;
    // The pair's entry when the two report to each other (nullptr otherwise); `swap` when c1 is a.
    auto admit = [&](Collider* c0, Collider* c1, bool& swap) -> Touch* {
        if (!c0 || !c1 || c0 == c1) return nullptr;
        if (IsDoomed(c0->Owner()) || IsDoomed(c1->Owner())) return nullptr;
        if (c0->body_ && c0->body_ == c1->body_) return nullptr;
        // Two static colliders never report. Solid pairs also need a dynamic body on at least one
        // side, while a trigger is content with a kinematic one.
        if (!c0->body_ && !c1->body_) return nullptr;
        bool trigger = c0->asTrigger_ || c1->asTrigger_;
        if (!trigger && !IsDynamic(c0->body_) && !IsDynamic(c1->body_)) return nullptr;
        // The lower id always becomes a, so a pair has one key however Bullet orders it: ids 9 and
        // 4 give the key {4, 9} with swap set.
        swap = c0->id_ > c1->id_;
        Collider* a = swap ? c1 : c0;
        Collider* b = swap ? c0 : c1;
        // All contact points between the same two colliders, even from different manifolds, gather
        // in one entry.
        auto [it, fresh] = now.try_emplace(PairKey{a->id_, b->id_});
        Touch& t = it->second;
        if (fresh) {
            t.a = a;
            t.b = b;
            t.kind = trigger ? PairKind::Trigger : PairKind::Collision;
        }
        return &t;
    };
    int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            // A gap of 0.015 is ignored, while a gap of 0.005 or a penetration of -0.02 counts as
            // touching.
            if (pt.getDistance() > kContactOffset) continue;
            bool swap = false;
            Touch* touch = admit(ColliderFor(o0, pt.m_index0), ColliderFor(o1, pt.m_index1), swap);
            // For a trigger the entry made by admit is enough; no contact points are kept.
            if (!touch || touch->kind == PairKind::Trigger) continue;
            Touch& t = *touch;
            Collider* a = t.a.Get();
            Collider* b = t.b.Get();
            // Bullet's normal points from body1 towards body0.
            Vec3 n = FromBt(pt.m_normalWorldOnB);
            // After this the normal points from b towards a, whichever way round Bullet had them.
            if (swap) n = -n;
            Vec3 p = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            // The speed of b relative to a at the first contact point; later points do not change
            // it.
            if (t.contacts.empty()) t.relativeVelocity = preStepVelocityAt(b->body_, p) - preStepVelocityAt(a->body_, p);
            t.contacts.push_back({p, n, pt.getDistance(), a, b});
            // Only the normal impulses are summed; friction is not included.
            t.impulse += n * pt.getAppliedImpulse();
        }
    }
    for (auto [o0, o1] : groundTouches_) {
        bool swap = false;
        admit(ColliderFor(o0, -1), ColliderFor(o1, -1), swap);
    }
    // Ends first, so that a pair that changed kind exits before it enters again.
    for (auto& [key, pair] : pairs_) {
        // The exit carries the pair's entered flag, and Deliver drops it if the enter never
        // reached anyone.
        auto it = now.find(key);
        if (it == now.end() || it->second.kind != pair.kind)
            queue_.push_back({EventKind::Exit, pair.kind, key, pair.entered, pair.a, pair.b, {}, {}, {}});
    }
    std::map<PairKey, Pair> next;
    for (auto& [key, t] : now) {
        auto it = pairs_.find(key);
        // A pair whose enter was not delivered gets Enter again instead of Stay.
        bool continues = it != pairs_.end() && it->second.kind == t.kind && it->second.entered;
        queue_.push_back({continues ? EventKind::Stay : EventKind::Enter, t.kind, key, false, t.a, t.b,
                          std::move(t.contacts), t.relativeVelocity, t.impulse});
        next.emplace(key, Pair{t.a, t.b, t.kind, continues});
    }
    // Replaced before anything is delivered, because Deliver looks up the current pairs and marks
    // them as entered.
    pairs_ = std::move(next);
}

void PhysicsWorld::EndPairsOf(const Collider& c) {
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->first.first == c.id_ || it->first.second == c.id_) {
            const Pair& p = it->second;
            // The event takes its own copy of the entered flag, as the pair is erased right after.
            // Enter or Stay events of this pair still waiting in the queue then find no pair and
            // are dropped.
            queue_.push_back({EventKind::Exit, p.kind, it->first, p.entered, p.a, p.b, {}, {}, {}});
            it = pairs_.erase(it);
        } else {
            ++it;
        }
    }
}

void PhysicsWorld::DeliverQueued() {
    // A call from inside a callback only leaves its events in the queue; the loop already running
    // gets to them.
    if (delivering_) return;
    delivering_ = true;
    // Callbacks may disable colliders, which queues their exits behind the current events.
    for (size_t i = 0; i < queue_.size(); ++i) {
        // Copied, since a callback may append to queue_ and move its elements in memory.
        Event e = queue_[i];
        Deliver(e);
    }
    queue_.clear();
    delivering_ = false;
}

void PhysicsWorld::Deliver(const Event& e) {
    Collider* a = e.a.Get();
    Collider* b = e.b.Get();
    if (!a || !b) return;
    if (e.kind == EventKind::Exit) {
        if (!e.entered) return;
    } else {
        // An earlier callback may have ended the pair (a collider disabled) or doomed a side.
        auto it = pairs_.find(e.key);
        if (it == pairs_.end() || IsDoomed(a->Owner()) || IsDoomed(b->Owner())) return;
        // Marked before the callbacks run, so a collider disabled inside its own enter callback
        // still gets the matching exit.
        if (e.kind == EventKind::Enter) it->second.entered = true;
        else if (!it->second.entered) return;
    }
    // Once started, an event reaches both sides.
    DeliverSide(e, *a, *b, false);
    // The first side's callbacks may have destroyed either collider, so both references are read
    // again.
    a = e.a.Get();
    b = e.b.Get();
    if (!a || !b) return;
    DeliverSide(e, *b, *a, true);
}

void PhysicsWorld::DeliverSide(const Event& e, Collider& self, Collider& other, bool flip) {
    Ref<Collider> otherRef(&other);
    Ref<SceneObject> targets[2];
    // The event goes to the collider's own object and, if its body sits on another object, to that
    // one too. References are held because the first callback may destroy the second target.
    targets[0] = &self.Owner();
    if (RigidBody* body = self.AttachedRigidbody(); body && &body->Owner() != &self.Owner()) targets[1] = &body->Owner();

    Collision col;
    if (e.pairKind == PairKind::Collision) {
        col.collider = &other;
        col.rigidbody = other.AttachedRigidbody();
        col.gameObject = col.rigidbody ? &col.rigidbody->Owner() : &other.Owner();
        col.transform = &col.gameObject->transform;
        // Stored values are seen from a: velocity of b relative to a, normals from b to a. Negated
        // for b, they again describe the other side relative to the one being told.
        col.relativeVelocity = flip ? -e.relativeVelocity : e.relativeVelocity;
        col.impulse = flip ? -e.impulse : e.impulse;
        col.contacts.reserve(e.contacts.size());
        for (const ContactPoint& cp : e.contacts)
            col.contacts.push_back({cp.point, flip ? -cp.normal : cp.normal, cp.separation, &self, &other});
    }
    for (const Ref<SceneObject>& target : targets) {
        SceneObject* o = target.Get();
        if (!o || IsDoomed(*o)) continue;
        // The first target may have destroyed the other collider, and then there is nothing left
        // to report.
        if (!otherRef) return;
        if (e.pairKind == PairKind::Trigger) {
            switch (e.kind) {
                case EventKind::Enter: o->SendTriggerEnter(other); break;
                case EventKind::Stay: o->SendTriggerStay(other); break;
                case EventKind::Exit: o->SendTriggerExit(other); break;
            }
        } else {
            switch (e.kind) {
                case EventKind::Enter: o->SendCollisionEnter(col); break;
                case EventKind::Stay: o->SendCollisionStay(col); break;
                case EventKind::Exit: o->SendCollisionExit(col); break;
            }
        }
    }
}

// ---------------- queries ----------------

namespace {

// A body whose every solid collider the filter leaves out needs no shape test at all.
bool AllIgnored(const RigidBody& b, const ColliderFilter& ignore) {
    const std::vector<Collider*>& solids = b.SolidColliders();
    // No filter, or a body without solid colliders, means that nothing has been ruled out.
    if (!ignore || solids.empty()) return false;
    return std::all_of(solids.begin(), solids.end(), [&](const Collider* c) { return ignore(*c); });
}

// Filters in two stages: needsCollision decides for a whole Bullet object, addSingleResult for the
// single collider that was hit. A body with only some colliders ignored passes the first stage.
struct RayCollector : btCollisionWorld::RayResultCallback {
    RayCollector(const PhysicsWorld& w, const RayQuery& q, Vec3 dir, float length, bool all)
        : world(w), query(q), direction(dir), length(length), all(all) {
        // Bullet's default convex ray test is off by centimetres on large boxes (a ground
        // hundreds of metres wide); the GJK cast is exact to float precision.
        m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    bool Accept(const Collider& c) const {
        int layer = c.Owner().Layer();
        // Layers outside 0 to 31 have no bit in the mask and are refused before the shift, which
        // would be undefined for them. A mask of 5 accepts layers 0 and 2.
        if (layer < 0 || layer > 31 || !(static_cast<unsigned>(query.layerMask) & (1u << layer))) return false;
        if (c.IsTrigger() && !query.hitTriggers) return false;
        if (query.ignoreBody && c.AttachedRigidbody() == query.ignoreBody) return false;
        return !query.ignore || !query.ignore(c);
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!RayResultCallback::needsCollision(proxy)) return false;
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == kColliderTag) {
            const Collider* c = world.ColliderFor(o, -1);
            return c && Accept(*c);
        }
        if (o->getUserIndex() == kBodyTag) {
            const RigidBody* b = world.BodyFor(o);
            return b && b != query.ignoreBody && !AllIgnored(*b, query.ignore);
        }
        return false;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound Bullet puts the child index into m_triangleIndex. On a lone collider it
        // may name a triangle, which ColliderFor ignores.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = world.ColliderFor(r.m_collisionObject, child);
        // The GJK cast reports round shapes the ray starts inside; those are not hits.
        if (!c || !Accept(*c) || c->ContainsPoint(query.origin)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // The fraction runs along the shortened ray: 0.25 of 40 m is 10 m.
        float distance = r.m_hitFraction * length;
        RaycastHit hit;
        hit.distance = distance;
        hit.point = query.origin + direction * distance;
        hit.normal = FromBt(n).Normalized();
        hit.collider = c;
        hit.rigidbody = c->AttachedRigidbody();
        hit.transform = hit.rigidbody ? &hit.rigidbody->GetTransform() : &c->GetTransform();
        m_collisionObject = r.m_collisionObject;
        // A collider appears once, with its nearest hit, even if Bullet reports several of its
        // triangles.
        auto same = std::find_if(hits.begin(), hits.end(), [c](const RaycastHit& h) { return h.collider == c; });
        if (same != hits.end()) {
            if (distance < same->distance) *same = hit;
        } else {
            hits.push_back(hit);
        }
        // Shrinking the fraction lets Bullet skip whatever lies further away. When all hits are
        // wanted it stays as it is, so nothing behind the first hit is cut off.
        if (!all) m_closestHitFraction = std::min(m_closestHitFraction, r.m_hitFraction);
        return m_closestHitFraction;
    }

    const PhysicsWorld& world;
    const RayQuery& query;
    Vec3 direction;
    float length;
    bool all;
    std::vector<RaycastHit> hits;
};

}  // namespace

std::vector<RaycastHit> PhysicsWorld::Cast(const RayQuery& q, bool all) {
    std::vector<RaycastHit> out;
    // An infinite maxDistance is allowed and is cut down further below; only NaN is refused.
    if (!q.origin.IsFinite() || !q.direction.IsFinite() || std::isnan(q.maxDistance)) {
        Log::Warn("ray cast refused: non-finite origin, direction or distance");
        return out;
    }
    float len = q.direction.Length();
    // Without a direction or a positive distance there is no hit, and no warning either.
    if (len < 1e-12f || q.maxDistance <= 0) return out;
    Vec3 dir = q.direction / len;
    // Queries see the world as of the last step, plus components changed since; transforms
    // moved by code come in at the next step or an explicit SyncTransforms. Wheels ray cast
    // several times a step, and a full sync each time would cost more than the casts.
    SyncIfDirty();
    // An endless ray stops where the world's contents end, which keeps Bullet's hit fractions
    // precise.
    btVector3 lo, hi;
    broadphase_->getBroadphaseAabb(lo, hi);
    float reach = 0;
    for (int i = 0; i < 8; ++i) {
        // The three bits of i pick a corner of the world's box: i = 5 (binary 101) takes high x,
        // low y and high z.
        Vec3 corner{(i & 1) ? hi.x() : lo.x(), (i & 2) ? hi.y() : lo.y(), (i & 4) ? hi.z() : lo.z()};
        reach = std::max(reach, Distance(corner, q.origin));
    }
    // No point of the box is further away than its farthest corner. With an endless ray and a
    // reach of 250 m the cast is 251 m long.
    float length = std::min(q.maxDistance, reach + 1.0f);
    RayCollector cb(*this, q, dir, length, all);
    world_->rayTest(ToBt(q.origin), ToBt(q.origin + dir * length), cb);
    out = std::move(cb.hits);
    // Hits come in no fixed order. Raycast relies on the nearest being first, and even a
    // nearest-only cast can collect several on the way.
    std::sort(out.begin(), out.end(), [](const RaycastHit& x, const RaycastHit& y) { return x.distance < y.distance; });
    return out;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const RayQuery& q) { return Cast(q, true); }

namespace {

struct OverlapCollector : btCollisionWorld::ContactResultCallback {
    OverlapCollector(const PhysicsWorld& w, const BoxQuery& q, const btCollisionObject& probe)
        : world(w), query(q), probe(probe) {
        m_collisionFilterGroup = kQueryGroup;
        m_collisionFilterMask = ~0;
    }

    bool Accept(const Collider& c) const {
        int layer = c.Owner().Layer();
        if (layer < 0 || layer > 31 || !(static_cast<unsigned>(query.layerMask) & (1u << layer))) return false;
        if (c.IsTrigger() && !query.hitTriggers) return false;
        return !query.ignore || !query.ignore(c);
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == kColliderTag) {
            const Collider* c = world.ColliderFor(o, -1);
            return c && Accept(*c);
        }
        // Only the two tags set in this file are known; any other object is left out.
        if (o->getUserIndex() != kBodyTag) return false;
        const RigidBody* b = world.BodyFor(o);
        return b && !AllIgnored(*b, query.ignore);
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet keeps points a little apart as contacts too; only a real overlap counts.
        if (cp.getDistance() >= 0) return 0;
        // Bullet may hand over the probe on either side, so the collider and its child index are
        // taken from the opposite one.
        bool probeFirst = w0->getCollisionObject() == &probe;
        const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        Collider* c = world.ColliderFor(other, probeFirst ? index1 : index0);
        // One pair of shapes can give several contact points, so a collider already listed is not
        // added again.
        if (c && Accept(*c) && std::find(hits.begin(), hits.end(), c) == hits.end()) hits.push_back(c);
        return 0;
    }

    const PhysicsWorld& world;
    const BoxQuery& query;
    const btCollisionObject& probe;
    std::vector<Collider*> hits;
};

}  // namespace

std::vector<Collider*> PhysicsWorld::OverlapBox(const BoxQuery& q) {
    if (!q.centre.IsFinite() || !q.halfExtents.IsFinite() || !IsFinite(q.rotation)) {
        Log::Warn("box overlap refused: non-finite centre, size or rotation");
        return {};
    }
    // A box without volume on any axis overlaps nothing.
    if (q.halfExtents.x <= 0 || q.halfExtents.y <= 0 || q.halfExtents.z <= 0) return {};
    SyncIfDirty();
    btBoxShape shape(ToBt(q.halfExtents));
    // The probe is never added to the world, so it leaves no pairs or contacts behind.
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(ToBt(q.centre, q.rotation.Normalized()));
    OverlapCollector cb(*this, q, probe);
    world_->contactTest(&probe, cb);
    // The colliders are in the order Bullet found them, not sorted by distance.
    return std::move(cb.hits);
}

bool PhysicsWorld::Raycast(const RayQuery& q, RaycastHit& hit) {
    std::vector<RaycastHit> hits = Cast(q, false);
    // On a miss the caller's hit is left untouched.
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

}  // namespace pg
