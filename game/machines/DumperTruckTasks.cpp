/*
 * Keeps the truck's load, its task count and its revival. Events from the level flow show, fill or
 * grow the load, while zones and stones add to LevelManager::dumperTasks. That count and
 * excavatorTasks are summed against totalTasks, and reaching the total completes the level. The
 * start pose from OnStart and the last checkpoint are both handed over when ReviveTruckPos puts
 * the truck back.
 */
#include "game/machines/DumperTruckTasks.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"
#include "game/levelflow/EventManager.h"
#include "game/levelflow/LevelManager.h"
#include "game/machines/ExcavatorTasks.h"
#include "game/machines/MachineAds.h"

namespace pg {

// Events raised while the component is disabled are missed. A handler added here needs its
// matching line in OnDisable, made from the same method and object, or the event would keep
// calling it.
void DumperTruckTasks::OnEnable() {
    EventManager::DumperStonesEvent.Subscribe(Event<bool>::Handler::Of<&DumperTruckTasks::DumperStones>(this));
    EventManager::DumperUpperColliderEvent.Subscribe(Event<bool>::Handler::Of<&DumperTruckTasks::DumperUpperCollider>(this));
    EventManager::DumperSandScaleEvent.Subscribe(Event<>::Handler::Of<&DumperTruckTasks::DumperSandScale>(this));
    EventManager::fillUpDumperSandEvent.Subscribe(Event<>::Handler::Of<&DumperTruckTasks::DumperSandFilling>(this));
    EventManager::ReviveEvent.Subscribe(Event<>::Handler::Of<&DumperTruckTasks::ReviveTruckPos>(this));
}

void DumperTruckTasks::OnDisable() {
    EventManager::DumperStonesEvent.Unsubscribe(Event<bool>::Handler::Of<&DumperTruckTasks::DumperStones>(this));
    EventManager::DumperUpperColliderEvent.Unsubscribe(Event<bool>::Handler::Of<&DumperTruckTasks::DumperUpperCollider>(this));
    EventManager::DumperSandScaleEvent.Unsubscribe(Event<>::Handler::Of<&DumperTruckTasks::DumperSandScale>(this));
    EventManager::fillUpDumperSandEvent.Unsubscribe(Event<>::Handler::Of<&DumperTruckTasks::DumperSandFilling>(this));
    EventManager::ReviveEvent.Unsubscribe(Event<>::Handler::Of<&DumperTruckTasks::ReviveTruckPos>(this));
}

void DumperTruckTasks::OnStart() {
    // The scene builds its camera after the machines: find it when none was set.
    if (!camPosition) camPosition = SceneObject::FindWithTag("MainCamera");
    // This pose goes to PlaceRevived beside the checkpoint, for a revival before a checkpoint has
    // been recorded.
    if (SceneObject* car = carPosition.Get()) {
        startPosition_ = car->transform.Position();
        startRotation_ = car->transform.Rotation();
    }
}

void DumperTruckTasks::DumperStones(bool show) {
    if (SceneObject* s = stones.Get()) s->SetActive(show);
}

void DumperTruckTasks::DumperUpperCollider(bool show) {
    if (SceneObject* u = UperCollider.Get()) u->SetActive(show);
}

// Fills the bed at once, whereas DumperSandFilling grows the load in small steps.
void DumperTruckTasks::DumperSandScale() {
    if (SceneObject* s = DumperSand.Get()) {
        s->SetActive(true);
        s->transform.SetLocalScale({1, 1, 1});
    }
}

void DumperTruckTasks::DumperSandFilling() { StartRoutine(Grow()); }

// One step of a pour, which then starts the next step as a new routine. A step adds 0.01 to the
// load's scale, and the chain ends when counter reaches 0.3, after about 30 steps. A load at scale
// 0.2 therefore ends near 0.5, and one at 0.9 is held at 1.
Routine DumperTruckTasks::Grow() {
    co_await WaitSeconds(0.01);
    SceneObject* sand = DumperSand.Get();
    if (sand) sand->SetActive(true);
    fillingSpeedCounter = 0.01f;
    counter += 0.01f;
    ++growthSteps;
    if (sand) {
        // A full bed takes no more: further pours leave the load at scale 1 on each axis.
        Vec3 g = sand->transform.LocalScale() + Vec3::One() * fillingSpeedCounter;
        sand->transform.SetLocalScale({std::min(g.x, 1.0f), std::min(g.y, 1.0f), std::min(g.z, 1.0f)});
    }
    // The counter belongs to the component, not to one chain, so it goes back to zero for the next
    // pour. Chains still waiting are stopped with it, or they would go on adding to that fresh
    // count.
    if (counter >= 0.3f) {
        counter = 0;
        StopAllRoutines();
        co_return;
    }
    StartRoutine(Grow());
}

// The lossy scale takes in the parents' scale as well as the load's own growth. Without a load the
// size is zero.
Vec3 DumperTruckTasks::SandSize() const {
    SceneObject* sand = DumperSand.Get();
    if (!sand) return {};
    return Scale(loadSize, sand->transform.LossyScale());
}

void DumperTruckTasks::OnTriggerEnter(Collider& other) {
    SceneObject& z = other.Owner();
    if (z.CompareTag("parking")) {
        // Clearing the tag and hiding the zone make one parking count once.
        z.SetTag("Untagged");
        z.SetActive(false);
        LevelManager::dumperTasks += 1;
        // With 5 tasks in total, a sum of 4 after parking holds the truck still and brings up the
        // tool controls for unloading; a sum of 5 completes the level.
        if (LevelManager::dumperTasks + LevelManager::excavatorTasks < LevelManager::totalTasks) {
            if (auto* body = GetComponent<RigidBody>()) body->SetKinematic(true);
            EventManager::SwitchToolControlsEvent.Raise(true);
            EventManager::ObjectiveDialogeEvent.Raise(true, "Now drop all sands here");
        } else {
            MachineAds::s_ShowInterstitial(0.5f);
            EventManager::GameCompleteEvent.Raise();
        }
    }
    if (z.CompareTag("water")) {
        // A kinematic body stops answering to forces, so the truck stays where it went in until
        // ReviveTruckPos releases it.
        if (auto* body = GetComponent<RigidBody>()) body->SetKinematic(true);
        AudioListener::SetVolume(0.0f);
        EventManager::RescueEvent.Raise(true);
    }
    // This zone keeps its tag, so driving through it again asks for a new recording. Either
    // transform may be null when its reference is unset.
    if (z.CompareTag("Rescue")) {
        SceneObject* car = carPosition.Get();
        SceneObject* cam = camPosition.Get();
        RecordRescuePosition(car ? &car->transform : nullptr, cam ? &cam->transform : nullptr);
    }
}

void DumperTruckTasks::OnCollisionEnter(const Collision& c) {
    SceneObject* o = c.gameObject;
    if (!o) return;
    Log::Print("collide with : ", o->Tag());
    if (!o->CompareTag("stone")) return;
    // A stone can touch the truck many times; without its tag it is not counted again.
    o->SetTag("Untagged");
    LevelManager::dumperTasks += 1;
    if (LevelManager::dumperTasks + LevelManager::excavatorTasks >= LevelManager::totalTasks) {
        EventManager::GameCompleteEvent.Raise();
        MachineAds::s_ShowInterstitial(0.5f);
    }
}

void DumperTruckTasks::RecordRescuePosition(Transform* car, Transform* cam) {
    RecordCheckpoint(car, cam, rescuePosition, rescueRotation, RecordCamPosition, hasRescuePoint);
}

void DumperTruckTasks::ReviveTruckPos() {
    PlaceRevived(carPosition.Get(), camPosition.Get(), hasRescuePoint, rescuePosition, rescueRotation,
                 RecordCamPosition, {startPosition_, startRotation_});
    // Undoes the hold set by water or parking. The body is looked up on this component's own
    // object, while the pose is applied through carPosition.
    if (auto* body = GetComponent<RigidBody>()) body->SetKinematic(false);
}

}  // namespace pg
