#pragma once
// The excavator's tracked drive: it pivots the whole machine about one track or the other, spins
// the road wheels of the running track and scrolls the track textures. With its two companions:
// the chain texture that follows the body's speed, and the arm-position parameters.
#include <memory>

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Mesh.h"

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

    static void DeclareOperations(Operations<ExcavatorScript>& ops);

    void DriveTogle();
    void ToggleDoor();
    void DriveForward(bool temp);
    void DriveReverse(bool temp);
    void LeftTurn(bool temp);
    void RightTurn(bool temp);

    void OnStart() override;
    void OnFrame() override;

private:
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
