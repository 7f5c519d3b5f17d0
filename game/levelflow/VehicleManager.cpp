/*
 * Picks the machine to drive and sets which of its movements are locked. ChangeVehicle remembers
 * the machine and announces it on three events; FreezeVehicle later acts on that remembered
 * machine when tool mode is switched.
 */
#include "game/levelflow/VehicleManager.h"

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/physics/RigidBody.h"
#include "game/levelflow/EventManager.h"

namespace pg {

void VehicleManager::OnEnable() {
    EventManager::VehicleChangeEvent.Subscribe(Event<int>::Handler::Of<&VehicleManager::ChangeVehicle>(this));
    EventManager::SwitchToolControlsEvent.Subscribe(Event<bool>::Handler::Of<&VehicleManager::FreezeVehicle>(this));
}

void VehicleManager::OnDisable() {
    EventManager::VehicleChangeEvent.Unsubscribe(Event<int>::Handler::Of<&VehicleManager::ChangeVehicle>(this));
    EventManager::SwitchToolControlsEvent.Unsubscribe(Event<bool>::Handler::Of<&VehicleManager::FreezeVehicle>(this));
}

void VehicleManager::ChangeVehicle(int index) {
    Transform* child = GetTransform().GetChild(index);
    if (!child) {
        // A raise from a script or a bad level row must not index past the machines.
        Log::Warn("no machine with index " + std::to_string(index));
        return;
    }
    currentVehicleIndex = index;
    currentVehicle = &child->Owner();
    SceneObject& machine = child->Owner();
    machine.SetActive(true);
    machine.SetTag("Vehicle");
    if (auto* body = machine.GetComponent<RigidBody>()) body->SetConstraints(RigidbodyConstraints::None);
    // By now the machine is active, unfrozen and remembered, so handlers can use it at once.
    // LevelManager moves it to its start position during this raise, before the tool and map
    // events go out.
    EventManager::SwitchVehicleControlsEvent.Raise(&machine);
    EventManager::ToolSelectEvent.Raise(index);
    EventManager::MiniMapTargetEvent.Raise(&machine);
}

void VehicleManager::FreezeVehicle(bool toolMode) {
    SceneObject* machine = currentVehicle.Get();
    // No machine has been chosen yet, or the chosen one is gone.
    if (!machine) return;
    auto* body = machine->GetComponent<RigidBody>();
    if (!body) return;
    if (!toolMode) {
        body->SetConstraints(RigidbodyConstraints::None);
    } else if (Prefs::GetInt("levelno") == 7) {
        // Level 7, the stone pick-up, locks only the Z position and leaves other movement free;
        // level 3, for example, takes the last branch and is held entirely.
        body->SetConstraints(RigidbodyConstraints::FreezePositionZ);
    } else {
        body->SetConstraints(RigidbodyConstraints::FreezeAll);
    }
}

}  // namespace pg
