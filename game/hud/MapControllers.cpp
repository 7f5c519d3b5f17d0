/*
 * Connects the map views to the game's events and operations. While enabled, MiniMapManager
 * listens for the level's target event, shows that machine's marker and has the mini-map follow
 * it. MapController swaps between play view and full map by switching cameras and canvases, with
 * time stopped while the map is open.
 */
#include "game/hud/MapControllers.h"

#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "game/levelflow/EventManager.h"

namespace pg {

void MiniMapManager::OnEnable() {
    EventManager::MiniMapTargetEvent.Subscribe(Event<SceneObject*>::Handler::Of<&MiniMapManager::setTarget>(this));
}

// Must name the same method and object as the Subscribe call, since that pair identifies the
// handler to remove.
void MiniMapManager::OnDisable() {
    EventManager::MiniMapTargetEvent.Unsubscribe(Event<SceneObject*>::Handler::Of<&MiniMapManager::setTarget>(this));
}

void MiniMapManager::setTarget(SceneObject* vehicle) {
    if (!vehicle) return;
    // The event carries the machine's root object; a part of a machine finds it higher up.
    Transform* point = nullptr;
    for (Transform* t = &vehicle->transform; t && !point; t = t->Parent()) point = t->Find("VMapPoint");
    if (point)
        if (Transform* marker = point->GetChild(0)) marker->Owner().SetActive(true);
    // Done even when no VMapPoint was found: the marker is optional, and the map follows the
    // object from the event, not the point.
    if (MiniMap* map = target.Get()) map->SetFollowTarget(vehicle);
}

void MapManager::OnEnable() {
    EventManager::MiniMapTargetEvent.Subscribe(Event<SceneObject*>::Handler::Of<&MapManager::SetTarget>(this));
}

void MapManager::OnDisable() {
    EventManager::MiniMapTargetEvent.Unsubscribe(Event<SceneObject*>::Handler::Of<&MapManager::SetTarget>(this));
}

void MapController::DeclareOperations(Operations<MapController>& ops) {
    ops.Add("zoom", &MapController::zoom);
    ops.Add("Cross", &MapController::Cross);
}

void MapController::OnStart() {
    if (Prefs::GetInt("levelno") == 3) SetActiveIfAlive(minimapCanvas, false);
}

// Cross is the counterpart and must undo each switch made here, including the time scale, or play
// stays frozen.
void MapController::zoom() {
    SetActiveIfAlive(mapCamera, true);
    SetActiveIfAlive(minimapCanvas, false);
    SetActiveIfAlive(MainCamera, false);
    SetActiveIfAlive(crossBtn, true);
    SetActiveIfAlive(mainCanvas, false);
    Time::SetTimeScale(0);
}

void MapController::Cross() {
    SetActiveIfAlive(mapCamera, false);
    SetActiveIfAlive(minimapCanvas, true);
    SetActiveIfAlive(MainCamera, true);
    SetActiveIfAlive(crossBtn, false);
    SetActiveIfAlive(mainCanvas, true);
    Time::SetTimeScale(1);
}

}  // namespace pg
