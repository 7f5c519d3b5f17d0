// The tracked excavator: undercarriage with its tracks and road wheels on the root, the rotating
// base, and the big arm, small arm and scoop, each turning about its own local z axis.
#include <memory>

#include "engine/anim/Animator.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "game/machines/ExcavatorDiging.h"
#include "game/machines/ExcavatorScript.h"
#include "game/machines/ExcavatorTasks.h"
#include "game/machines/ExcavatorToolsWorking.h"
#include "game/scenes/Build.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/GameSceneParts.h"

namespace pg {

namespace {

std::shared_ptr<const AnimatorController> ExcavatorController() {
    auto c = std::make_shared<AnimatorController>();
    c->name = "Excavator";
    using T = AnimatorParameterType;
    c->parameters = {{"BigArmSpeed", T::Float, 0},    {"SmallArmSpeed", T::Float, 0}, {"ShovelSpeed", T::Float, 0},
                     {"BigArmPosition", T::Int, 0},   {"SmallArmPosition", T::Int, 0}, {"ShovelPosition", T::Int, 0},
                     {"DoorOpen", T::Bool, 0}};
    AnimatorLayerDef arm{"Arm", {{"Idle", 1.0f, 1}, {"BigOpen", 1.5f, 1}}, {}};
    arm.transitions.push_back({"BigOpen", "Idle", {}, true, 1.0f});
    AnimatorLayerDef door{"Door", {{"DoorClosed", 0.5f, 1}, {"DoorOpened", 0.5f, 1}}, {}};
    door.transitions.push_back({"DoorClosed", "DoorOpened", {{"DoorOpen", AnimatorConditionMode::If, 0}}});
    door.transitions.push_back({"DoorOpened", "DoorClosed", {{"DoorOpen", AnimatorConditionMode::IfNot, 0}}});
    c->layers = {arm, door};
    return c;
}

// A joint holder whose world rotation is set outright: the joints below it only ever set their
// local z angle, so their hinge direction comes from here.
SceneObject* Mount(Scene& s, SceneObject* parent, const std::string& name, Vec3 localPos, Quat worldRotation) {
    SceneObject* o = Point(s, parent, name, localPos);
    o->transform.SetRotation(worldRotation);
    return o;
}

// A box to look at, with no collider.
SceneObject* Visual(Scene& s, SceneObject* parent, const std::string& name, Vec3 localPos, Vec3 size, Color color) {
    return Box(s, parent, name, localPos, size, color, false);
}

}  // namespace

SceneObject* BuildExcavator(Scene& s, SceneObject* parent, Vec3 position) {
    SceneObject* m = Point(s, parent, "Excavator", position);
    const Quat rootRot = m->transform.Rotation();
    auto* body = m->AddComponent<RigidBody>();
    body->SetMass(21000.0f);
    body->SetAngularDrag(0.5f);
    // Its tracks carry it and lay it on the ground; nothing pushes a 21 t machine on its tracks.
    body->SetKinematic(true);
    // Undercarriage and house on the root: the root's origin stands 1.05 m above the track shoes,
    // the height every machine's start point gives.
    auto* under = m->AddComponent<BoxCollider>();
    under->SetSize({3.0f, 0.9f, 4.45f});
    under->SetCenter({0, -0.6f, 0});
    auto* house = m->AddComponent<BoxCollider>();
    house->SetSize({2.6f, 1.4f, 3.0f});
    house->SetCenter({0, 0.6f, -0.3f});

    // Tracks, each with its own material so the two scroll apart.
    Color trackGrey{0.22f, 0.22f, 0.22f};
    SceneObject* treadsL = Point(s, m, "TreadsL", {-1.2f, -0.6f, 0});
    treadsL->AddComponent<MeshRenderer>(Mesh::Box({0.6f, 0.9f, 4.45f}), MakeMaterial("TreadsL", trackGrey, "tracks"));
    SceneObject* treadsR = Point(s, m, "TreadsR", {1.2f, -0.6f, 0});
    treadsR->AddComponent<MeshRenderer>(Mesh::Box({0.6f, 0.9f, 4.45f}), MakeMaterial("TreadsR", trackGrey, "tracks"));
    auto chain = MakeMaterial("Chain", trackGrey, "chain");
    Point(s, m, "ChainL", {-1.2f, -0.13f, 0})->AddComponent<MeshRenderer>(Mesh::Box({0.62f, 0.04f, 4.0f}), chain);
    Point(s, m, "ChainR", {1.2f, -0.13f, 0})->AddComponent<MeshRenderer>(Mesh::Box({0.62f, 0.04f, 4.0f}), chain);
    // Pivots on the two track centre lines.
    SceneObject* leftTread = Point(s, m, "leftTread", {-1.2f, -1.05f, 0});
    SceneObject* rightTread = Point(s, m, "rightTread", {1.2f, -1.05f, 0});
    // Road wheels: their local z is the axle, so a spin is a turn about local z.
    auto wheel = [&](const std::string& name, Vec3 at) {
        SceneObject* w = Point(s, m, name, at, {0, 90, 0});
        w->AddComponent<MeshRenderer>(Mesh::Cylinder(0.4f, 0.62f, 16, 2), MakeMaterial(name, colors::kDarkGrey));
        return w;
    };
    SceneObject* wfl = wheel("WheelFrontLeft", {-1.2f, -0.6f, 1.8f});
    SceneObject* wfr = wheel("WheelFrontRight", {1.2f, -0.6f, 1.8f});
    SceneObject* wbl = wheel("WheelBackLeft", {-1.2f, -0.6f, -1.8f});
    SceneObject* wbr = wheel("WheelBackRight", {1.2f, -0.6f, -1.8f});

    // The rotating base: its local z is the vertical axis.
    SceneObject* base = Mount(s, m, "Base", {0, 0, 0}, rootRot * Quat::Euler(-90, 0, 0));
    SceneObject* cab = Visual(s, base, "Cab", {}, {2.6f, 1.4f, 3.0f}, colors::kExcavatorOrange);
    cab->transform.SetRotation(rootRot);
    cab->transform.SetPosition(m->transform.TransformPoint({0, 0.6f, -0.3f}));
    SceneObject* cabin = Visual(s, base, "Cabin", {}, {1.0f, 1.2f, 1.4f}, colors::kDarkGrey);
    cabin->transform.SetRotation(rootRot);
    cabin->transform.SetPosition(m->transform.TransformPoint({-0.75f, 1.9f, 0.4f}));

    // The arm's hinges point to the machine's left, so a positive angle lifts; its length runs
    // along local x. Angle 0 of the big arm leaves it 35 degrees below level.
    Quat armRot = rootRot * Quat::Euler(0, -90, -35);
    SceneObject* bigMount = Mount(s, base, "BigArmMount", {}, armRot);
    bigMount->transform.SetPosition(m->transform.TransformPoint({0.3f, 0.8f, 0.6f}));
    SceneObject* bigArm = Point(s, bigMount, "BigArm", {});
    Color orange = colors::kExcavatorOrange;
    SceneObject* bigMesh = Visual(s, bigArm, "BigArmMesh", {2.3f, 0, 0}, {4.6f, 0.5f, 0.45f}, orange);
    SceneObject* smallMount = Point(s, bigArm, "SmallArmMount", {4.6f, 0, 0}, {180, 0, 0});
    SceneObject* smallArm = Point(s, smallMount, "SmallArm", {});
    SceneObject* smallMesh = Visual(s, smallArm, "SmallArmMesh", {1.15f, 0, 0}, {2.3f, 0.4f, 0.35f}, orange);
    // The arm's colliders are triggers on the ignore-ray-cast layer: they never block the scoop's
    // ray up to the ground and never push the machine about.
    for (SceneObject* mesh : {bigMesh, smallMesh}) {
        mesh->SetLayer(kIgnoreRaycastLayer);
        auto* c = mesh->AddComponent<BoxCollider>();
        c->SetSize(mesh == bigMesh ? Vec3{4.6f, 0.5f, 0.45f} : Vec3{2.3f, 0.4f, 0.35f});
        c->SetTrigger(true);
    }
    SceneObject* scoopMount = Point(s, smallArm, "ScoopMount", {2.3f, 0, 0});
    SceneObject* scoop = Point(s, scoopMount, "Scoop", {});
    scoop->SetLayer(kIgnoreRaycastLayer);
    // Children in this order: dust, tool colliders, sand; then the look of the bucket.
    SceneObject* dust = Visual(s, scoop, "Dust", {0.5f, 0.6f, 0}, {1.2f, 1.2f, 1.2f}, Color{0.75f, 0.65f, 0.45f, 0.5f});
    dust->SetActive(false);
    SceneObject* tools = Point(s, scoop, "ToolColliders", {});
    // A kinematic body of their own that follows the scoop: the physics sees the boxes move and
    // pushes or lifts what they meet; as part of the machine's body they would only jump.
    auto* toolBody = tools->AddComponent<RigidBody>();
    toolBody->SetMass(400.0f);
    toolBody->SetKinematic(true);
    auto toolBox = [&](const std::string& name, Vec3 at, Vec3 size) {
        SceneObject* t = Point(s, tools, name, at);
        t->SetLayer(kIgnoreRaycastLayer);
        t->AddComponent<BoxCollider>()->SetSize(size);
    };
    toolBox("Floor", {0.55f, -0.35f, 0}, {1.1f, 0.1f, 1.05f});
    toolBox("Back", {0.0f, 0.1f, 0}, {0.1f, 0.9f, 1.05f});
    toolBox("SideLeft", {0.55f, 0.1f, -0.5f}, {1.1f, 0.9f, 0.08f});
    toolBox("SideRight", {0.55f, 0.1f, 0.5f}, {1.1f, 0.9f, 0.08f});
    SceneObject* sand = Visual(s, scoop, "Sand", {0.55f, -0.1f, 0}, {0.9f, 0.4f, 0.95f}, Color{0.76f, 0.6f, 0.36f});
    sand->SetActive(false);
    Visual(s, scoop, "ScoopMesh", {0.55f, -0.05f, 0}, {1.1f, 0.7f, 1.05f}, colors::kDarkGrey);
    auto* scoopTrigger = scoop->AddComponent<BoxCollider>();
    scoopTrigger->SetSize({1.2f, 0.9f, 1.1f});
    scoopTrigger->SetCenter({0.55f, -0.05f, 0});
    scoopTrigger->SetTrigger(true);
    scoop->AddComponent<ExcavatorDiging>();

    // The default view looks at a point 7 m ahead and 1.5 m above the ground, from 10 m away and
    // 5 m above it, turned 35 degrees to the right: over the cab's left shoulder the camera sees
    // the boom from the side, the bucket and the ground it digs, and the truck's side of the work.
    AddMachineViewPoints(s, m, 2.0f, {0, -1.5f, 7.0f}, 35.0f);

    auto* animator = m->AddComponent<Animator>(ExcavatorController());
    auto* drive = m->AddComponent<ExcavatorScript>();
    drive->anim = animator;
    drive->TreadsL = treadsL;
    drive->TreadsR = treadsR;
    drive->leftTread = leftTread;
    drive->rightTread = rightTread;
    drive->WheelFrontLeft = wfl;
    drive->WheelFrontRight = wfr;
    drive->WheelBackLeft = wbl;
    drive->WheelBackRight = wbr;
    auto* tools2 = m->AddComponent<ExcavatorToolsWorking>();
    tools2->baseRotate = base;
    tools2->bigArm = bigArm;
    tools2->smallArm = smallArm;
    tools2->scoopTool = scoop;
    // Carried with the arm up and the scoop curled, clear of the ground while driving.
    bigArm->transform.SetLocalEulerAngles({0, 0, 55});
    smallArm->transform.SetLocalEulerAngles({0, 0, 110});
    scoop->transform.SetLocalEulerAngles({0, 0, 30});
    auto* tasks = m->AddComponent<ExcavatorTasks>();
    tasks->carPosition = m;
    m->AddComponent<Excavatorchain>()->chainMaterial = chain;
    m->AddComponent<ResetSpeed>()->excav = drive;
    return m;
}

}  // namespace pg
