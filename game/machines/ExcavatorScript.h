#pragma once
// The excavator's tracked drive: it pivots the whole machine about one track or the other, spins
// the road wheels of the running track and scrolls the track textures. After every move the
// machine rests on what is under its tracks, and a move into something solid does not happen.
// With its two companions: the chain texture that follows the body's speed, and the arm-position
// parameters.
#include <memory>
#include <optional>

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Mesh.h"
#include "game/machines/ExcavatorScriptGround.h"

namespace pg {

class ExcavatorScript : public Behaviour {
    PG_COMPONENT(ExcavatorScript)
public:
    Ref<Animator> anim;
    float rotSpeed = 30;
    bool InDriveMode = true;
    float scrollSpeed = 0.5f;
    bool opened = false;
    float offsetL = 0, offsetR = 0;
    bool U = false, V = true;
    std::shared_ptr<Material> matL, matR;
    Ref<SceneObject> TreadsL, TreadsR;
    Ref<SceneObject> leftTread, rightTread;
    Ref<SceneObject> WheelFrontLeft, WheelFrontRight, WheelBackLeft, WheelBackRight;
    bool Drive = false;
    bool Reverse = false;
    bool leftTurn = false;   // turns right about the right track (set by RightTurn)
    bool rightTurn = false;  // turns left about the left track (set by LeftTurn)
    // Each track's length on the ground, and the highest step the tracks climb onto.
    float trackLength = 3.65f;
    float climbHeight = 0.4f;
    // Stuck in water until revived: the tracks no longer carry the machine.
    bool inWater = false;

    static void DeclareOperations(Operations<ExcavatorScript>& ops);

    void DriveTogle();
    void ToggleDoor();
    void DriveForward(bool temp);
    void DriveReverse(bool temp);
    void LeftTurn(bool temp);
    void RightTurn(bool temp);

    void OnStart() override;
    void OnFrame() override;

    // Metres between the tracks' underside and the ground under them, at the nearest point.
    std::optional<float> GroundGap() const;
    // World height of the lowest point of the tracks' underside.
    float TrackBottom() const;
    // Whether a zone's collider holds any corner of the tracks' underside.
    bool TracksIn(const Collider& zone) const;

private:
    TrackLayout Tracks() const;
    // Lays the machine moved this frame on the ground, or puts it back where it was when that
    // would take it into something solid.
    void Carry(const Pose& before);
    void LeftPivot(bool forward);
    void RightPivot(bool forward);
    void Spin(SceneObject* wheel, float degrees);
};

class Excavatorchain : public Behaviour {
    PG_COMPONENT(Excavatorchain)
public:
    std::shared_ptr<Material> chainMaterial;
    void OnFrame() override;
};

class ResetSpeed : public Behaviour {
    PG_COMPONENT(ResetSpeed)
public:
    Ref<ExcavatorScript> excav;

    static void DeclareOperations(Operations<ResetSpeed>& ops);
    void BigArmPosition(int pos);
    void SmallArmPosition(int pos);
    void ShovelPosition(int pos);

private:
    Animator* Anim() const;
};

}  // namespace pg
