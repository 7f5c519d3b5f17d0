/*
 * Drives the excavator on its two tracks and scrolls their textures. Buttons set flags, and
 * OnFrame turns the flags into pivots about one track or the other. Carry then settles the
 * resulting pose on the ground, or goes back to the pose from the start of the frame if something
 * new is in the way. Excavatorchain sets a chain texture's offset from the body's speed, and
 * ResetSpeed stops the arm joints through the excavator's animator.
 */
#include "game/machines/ExcavatorScript.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

namespace pg {

void ExcavatorScript::DeclareOperations(Operations<ExcavatorScript>& ops) {
    ops.Add("DriveTogle", &ExcavatorScript::DriveTogle);
    ops.Add("DriveForward", &ExcavatorScript::DriveForward);
    ops.Add("DriveReverse", &ExcavatorScript::DriveReverse);
    ops.Add("LeftTurn", &ExcavatorScript::LeftTurn);
    ops.Add("RightTurn", &ExcavatorScript::RightTurn);
    ops.Add("ToggleDoor", &ExcavatorScript::ToggleDoor);
}

void ExcavatorScript::DriveTogle() { InDriveMode = !InDriveMode; }

void ExcavatorScript::ToggleDoor() {
    opened = !opened;
    if (Animator* a = anim.Get()) a->SetBool("DoorOpen", opened);
}
void ExcavatorScript::DriveForward(bool temp) { Drive = temp; }
void ExcavatorScript::DriveReverse(bool temp) { Reverse = temp; }
// The flags are crossed on purpose of the pivots: rightTurn makes OnFrame call LeftPivot, where
// the left track stands still and the right one runs, which turns the machine left. Swapping the
// names here alone would reverse the steering.
void ExcavatorScript::LeftTurn(bool temp) { rightTurn = temp; }
void ExcavatorScript::RightTurn(bool temp) { leftTurn = temp; }

void ExcavatorScript::OnStart() {
    // Each track scrolls its own copy of the material, so the two can differ.
    auto own = [](SceneObject* treads) -> std::shared_ptr<Material> {
        auto* r = treads ? treads->GetComponent<MeshRenderer>() : nullptr;
        if (!r || !r->material) return nullptr;
        // The renderer and this class share the new copy, so an offset set in OnFrame shows on
        // that track alone. Treads without a renderer or material give null, and OnFrame then
        // skips the scrolling.
        r->material = std::make_shared<Material>(*r->material);
        return r->material;
    };
    matL = own(TreadsL.Get());
    matR = own(TreadsR.Get());
    if (Animator* a = anim.Get()) {
        a->SetFloat("BigArmSpeed", 10);
        a->Play("BigOpen", 0, 0);
    }
}

void ExcavatorScript::Spin(SceneObject* wheel, float degrees) {
    if (wheel) wheel->transform.Rotate(Vec3{0, 0, degrees}, Space::Self);
}

// Turns the machine about its left track while the right wheels and texture run. At rotSpeed 30
// and a frame of 0.02 s the machine turns 0.6 degrees and the wheels 2.4.
void ExcavatorScript::LeftPivot(bool forward) {
    float a = Time::DeltaTime() * rotSpeed;
    float t = static_cast<float>(Time::Now());
    if (SceneObject* p = leftTread.Get()) GetTransform().RotateAround(p->transform.Position(), Vec3::Up(), forward ? -a : a);
    // The offset comes from the clock, not from a sum, and fmod keeps the fraction: 10 s at
    // scrollSpeed 0.25 gives 2.5 and so 0.5, or -0.5 in reverse.
    offsetR = std::fmod((forward ? t : -t) * scrollSpeed, 1.0f);
    Spin(WheelFrontRight.Get(), forward ? 4 * a : -4 * a);
    Spin(WheelBackRight.Get(), forward ? 4 * a : -4 * a);
}

// The mirror of LeftPivot: the right track is the pivot, the left side runs, and the angle has the
// opposite sign.
void ExcavatorScript::RightPivot(bool forward) {
    float a = Time::DeltaTime() * rotSpeed;
    float t = static_cast<float>(Time::Now());
    if (SceneObject* p = rightTread.Get()) GetTransform().RotateAround(p->transform.Position(), Vec3::Up(), forward ? a : -a);
    offsetL = std::fmod((forward ? t : -t) * scrollSpeed, 1.0f);
    Spin(WheelFrontLeft.Get(), forward ? -4 * a : 4 * a);
    Spin(WheelBackLeft.Get(), forward ? -4 * a : 4 * a);
}

// The height is taken from the left tread alone, so both tracks are treated as level with each
// other. A missing tread leaves the layout's default.
TrackLayout ExcavatorScript::Tracks() const {
    TrackLayout t;
    if (SceneObject* l = leftTread.Get()) {
        t.leftX = l->transform.LocalPosition().x;
        t.bottomY = l->transform.LocalPosition().y;
    }
    if (SceneObject* r = rightTread.Get()) t.rightX = r->transform.LocalPosition().x;
    t.length = trackLength;
    t.climb = climbHeight;
    return t;
}

std::optional<float> ExcavatorScript::GroundGap() const {
    return TrackClearance(Tracks(), Owner(), {GetTransform().Position(), GetTransform().Rotation()});
}

float ExcavatorScript::TrackBottom() const {
    float lowest = std::numeric_limits<float>::infinity();
    for (Vec3 c : ShoeCorners(Tracks(), {GetTransform().Position(), GetTransform().Rotation()}))
        lowest = std::min(lowest, c.y);
    return lowest;
}

// One shoe corner inside the zone is enough; a body that merely overhangs it does not count.
bool ExcavatorScript::TracksIn(const Collider& zone) const {
    for (Vec3 c : ShoeCorners(Tracks(), {GetTransform().Position(), GetTransform().Rotation()}))
        if (zone.ContainsPoint(c)) return true;
    return false;
}

// Takes the pose that the pivots left on the transform and decides whether it stands. Obstacles
// are tested only after a real change of pose, so a machine at rest skips the search.
void ExcavatorScript::Carry(const Pose& before) {
    // A gap kept from solids, so the machine never pushes what it stops at.
    constexpr float kClearance = 0.05f;
    Transform& t = GetTransform();
    Pose pose{t.Position(), t.Rotation()};
    RestOnGround(Tracks(), Owner(), pose);
    bool moved = Distance(pose.position, before.position) > 1e-5f || AngleBetween(pose.rotation, before.rotation) > 1e-3f;
    if (moved) {
        std::vector<BoxCollider*> boxes = BoxesUnder(Owner());
        std::vector<Collider*> ahead = ObstaclesAt(boxes, Owner(), pose, climbHeight, kClearance);
        if (!ahead.empty()) {
            // Already against something (it came to the machine): only what is met anew blocks.
            std::vector<Collider*> now = ObstaclesAt(boxes, Owner(), before, climbHeight, kClearance);
            for (Collider* c : ahead)
                if (std::find(now.begin(), now.end(), c) == now.end()) {
                    // The whole step is dropped, turn and settling included. Touching wall A
                    // before and after leaves the way free, but meeting A and a new crate B brings
                    // back the old pose.
                    pose = before;
                    break;
                }
        }
    }
    // Written even after a refusal, because the transform still holds the pivoted pose.
    t.SetPosition(pose.position);
    t.SetRotation(pose.rotation);
}

void ExcavatorScript::OnFrame() {
    // Must be read before the pivots, since it is the pose Carry falls back to.
    const Pose before{GetTransform().Position(), GetTransform().Rotation()};
    if (InDriveMode && !inWater) {
        // Driving straight is two opposite pivots: the turns cancel and the forward steps remain.
        // With tracks 2 m apart and 0.6 degrees each, the machine advances about 2 cm. Drive and
        // Reverse held together cancel out, and both turn buttons together drive forward.
        if (Drive) LeftPivot(true);
        if (Reverse) LeftPivot(false);
        if (Drive) RightPivot(true);
        if (Reverse) RightPivot(false);
        if (rightTurn) LeftPivot(true);
        if (leftTurn) RightPivot(true);
    }
    if (!inWater) Carry(before);
    // F (the door) and Tab (drive mode) come from the keyboard hand, only while the excavator's
    // controls are shown.
    if (!matL || !matR) return;
    // U and V choose the texture axes that scroll; with neither set the offsets are left alone. An
    // idle track keeps its last offset, so its texture stands still.
    if (U && V) {
        matL->SetMainTextureOffset({offsetL, offsetL});
        matR->SetMainTextureOffset({offsetR, offsetR});
    } else if (U) {
        matL->SetMainTextureOffset({offsetL, 0});
        matR->SetMainTextureOffset({offsetR, 0});
    } else if (V) {
        matL->SetMainTextureOffset({0, offsetL});
        matR->SetMainTextureOffset({0, offsetR});
    }
}

void Excavatorchain::OnFrame() {
    auto* body = GetComponent<RigidBody>();
    // Without a body the offset is 0, as for a machine at rest.
    if (chainMaterial) chainMaterial->SetMainTextureOffset({0, body ? body->Velocity().Length() : 0.0f});
}

void ResetSpeed::DeclareOperations(Operations<ResetSpeed>& ops) {
    ops.Add("BigArmPosition", &ResetSpeed::BigArmPosition);
    ops.Add("SmallArmPosition", &ResetSpeed::SmallArmPosition);
    ops.Add("ShovelPosition", &ResetSpeed::ShovelPosition);
}

// Null when the excavator or its animator is gone, and the three setters then do nothing.
Animator* ResetSpeed::Anim() const {
    ExcavatorScript* e = excav.Get();
    return e ? e->anim.Get() : nullptr;
}

// Stores the position and zeroes the speed that OnStart set to 10. The big arm, small arm and
// shovel have separate parameters, so stopping one leaves the others' speeds as they were.
void ResetSpeed::BigArmPosition(int pos) {
    if (Animator* a = Anim()) {
        a->SetInteger("BigArmPosition", pos);
        a->SetFloat("BigArmSpeed", 0);
    }
}

void ResetSpeed::SmallArmPosition(int pos) {
    if (Animator* a = Anim()) {
        a->SetInteger("SmallArmPosition", pos);
        a->SetFloat("SmallArmSpeed", 0);
    }
}

void ResetSpeed::ShovelPosition(int pos) {
    if (Animator* a = Anim()) {
        a->SetInteger("ShovelPosition", pos);
        a->SetFloat("ShovelSpeed", 0);
    }
}

}  // namespace pg
