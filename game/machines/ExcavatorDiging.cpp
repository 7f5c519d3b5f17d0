/*
 * Turns the scoop's place and the shovel's state into digging, filling and pouring. OnFrame casts
 * a ray upward and publishes the result in hitPoint and isdigg, which the digger reads. The load
 * appears while the scoop is under the ground with the shovel up, and pours once the shovel is
 * down. A pour inside the truck's trigger adds one excavator task and raises the event that grows
 * the truck's load.
 */
#include "game/machines/ExcavatorDiging.h"

#include "engine/core/Log.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "game/levelflow/EventManager.h"
#include "game/levelflow/LevelManager.h"
#include "game/machines/ExcavatorToolsWorking.h"
#include "game/machines/MachineAds.h"

namespace pg {

void ExcavatorDiging::DeclareOperations(Operations<ExcavatorDiging>& ops) {
    ops.Add("StopParticles", &ExcavatorDiging::StopParticles);
    ops.Add("LevelComplete", &ExcavatorDiging::LevelComplete);
}

// The order of the children is fixed: dust, solid boxes, load. A missing child leaves a null
// reference, which the later methods check for.
void ExcavatorDiging::OnStart() {
    auto child = [this](int i) -> SceneObject* {
        Transform* t = GetTransform().GetChild(i);
        return t ? &t->Owner() : nullptr;
    };
    particles = child(0);
    toolColliders = child(1);
    sand = child(2);
}

void ExcavatorDiging::OnFrame() {
    RaycastHit hit;
    if (Physics::Raycast(GetTransform().Position(), Vec3::Up(), hit, kInfinity, kDefaultRaycastLayers,
                         QueryTriggerInteraction::UseGlobal) &&
        hit.collider && hit.collider->Owner().CompareTag("terrain")) {
        // Set only on a terrain hit, so after a miss hitPoint still holds the last dig point;
        // readers must check isdigg first.
        hitPoint = hit.point;
        isdigg = true;
        if (ExcavatorToolsWorking::isShovelUp && sand) sand->SetActive(true);
    } else {
        isdigg = false;
    }
    if (!ExcavatorToolsWorking::isShovelUp && sand && sand->ActiveSelf()) {
        if (particles) particles->SetActive(true);
        // One more call every frame of a pour; all of them run.
        CallLater("StopParticles", 2.0f);
    }
}

void ExcavatorDiging::OnDisable() {
    // A scoop that is gone (its machine put away, the scene left) is in no ground: without this
    // the digger would go on lowering the last dig point in a level where the excavator never runs.
    isdigg = false;
}

void ExcavatorDiging::StopParticles() {
    if (sand) sand->SetActive(false);
    if (particles) particles->SetActive(false);
    // Lets the next load be counted; until then fillingSand blocks a second count.
    fillingSand = false;
}

void ExcavatorDiging::OnTriggerStay(Collider& other) {
    if (!other.Owner().CompareTag("dumpertrigger")) return;
    // This runs again and again while the scoop stays in the zone, so a pour is counted just for a
    // shown load, a lowered shovel and a load not yet counted.
    if (!sand || !sand->ActiveSelf() || ExcavatorToolsWorking::isShovelUp || fillingSand) return;
    fillingSand = true;
    LevelManager::excavatorTasks += 1;
    EventManager::fillUpDumperSandEvent.Raise();
    Log::Print("LevelManager.excavatorTasks : ", LevelManager::excavatorTasks);
    if (LevelManager::dumperTasks + LevelManager::excavatorTasks >= LevelManager::totalTasks)
        CallLater("LevelComplete", 3.0f);
}

void ExcavatorDiging::LevelComplete() {
    EventManager::GameCompleteEvent.Raise();
    MachineAds::s_ShowInterstitial(0.5f);
}

// As triggers the boxes pass into the terrain instead of pushing against it. They turn solid again
// when the scoop leaves the ground.
void ExcavatorDiging::SetToolCollidersTrigger(bool trigger) {
    if (!toolColliders) return;
    for (Transform* t : toolColliders->transform.Children())
        if (auto* box = t->Owner().GetComponent<BoxCollider>()) box->SetTrigger(trigger);
}

void ExcavatorDiging::OnTriggerEnter(Collider& other) {
    Log::Print("Excavator trigger with : ", other.Owner().Tag());
    if (other.Owner().CompareTag("terrain")) SetToolCollidersTrigger(true);
}

void ExcavatorDiging::OnTriggerExit(Collider& other) {
    if (other.Owner().CompareTag("terrain")) SetToolCollidersTrigger(false);
}

}  // namespace pg
