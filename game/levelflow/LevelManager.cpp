/*
 * Starts the level whose number is stored and, through hub events, sets up its dialog, machine,
 * positions and loads. SetUp raises VehicleChangeEvent; VehicleManager answers with
 * SwitchVehicleControlsEvent, which reaches GetVehiclePos and fills `vehicles` before the first
 * raise returns. The rest of SetUp relies on that, so VehicleManager must be subscribed before
 * OnStart runs. Level n uses child n - 1 of this object.
 */
#include "game/levelflow/LevelManager.h"

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/RigidBody.h"
#include "game/levelflow/EventManager.h"

namespace pg {

// Values follow the field order of LevelRow, so reordering its fields changes what the rows mean.
// Row(3) picks machine 1 with 3 excavator tasks, parks the truck and switches to tools; 0 and 11
// both give the free drive.
const LevelRow& LevelManager::Row(int n) {
    static const LevelRow rows[] = {
        {"Park the Dumper truck on contruction site.", 0, 1, 0, false, false, false, false},
        {"Park the Excavator machine on contruction site.", 1, 0, 1, false, false, false, false},
        {"Dig up the surface and pour it into dumper truck", 1, 0, 3, true, true, false, false},
        {"Drive the dumper truck and dump the sand on another site.", 0, 2, 0, false, false, true, false},
        {"Drive the dumper truck on construction site", 0, 1, 0, false, false, false, false},
        {"Drive the Excavator on material collection site", 1, 0, 1, false, false, false, false},
        {"Pick up Stone and put it into dumper truck.", 1, 5, 0, true, false, false, false},
        {"Dump these stones on site", 0, 2, 0, false, false, false, true},
        {"Park the dumper truck", 0, 1, 0, false, false, false, false},
        {"Park the Excavator machine", 1, 0, 1, false, false, false, false},
    };
    static const LevelRow freeDrive{"Drive CareFully and Explore the dangerous track!", -1, 1000, 1000,
                                    false, false, false, false};
    if (n >= 1 && n <= 10) return rows[n - 1];
    return freeDrive;
}

void LevelManager::DeclareOperations(Operations<LevelManager>& ops) {
    // The names must match the strings SetUp passes to CallLater.
    ops.Add("FreezeDumper", &LevelManager::FreezeDumper);
    ops.Add("DelayInSwitching", &LevelManager::DelayInSwitching);
}

void LevelManager::OnEnable() {
    EventManager::SwitchVehicleControlsEvent.Subscribe(
        Event<SceneObject*>::Handler::Of<&LevelManager::GetVehiclePos>(this));
}

void LevelManager::OnDisable() {
    EventManager::SwitchVehicleControlsEvent.Unsubscribe(
        Event<SceneObject*>::Handler::Of<&LevelManager::GetVehiclePos>(this));
}

void LevelManager::OnStart() { SetUp(); }

void LevelManager::SetUp() {
    // Undoes the stop a finished level leaves behind. It must precede the objective event, whose
    // handler in UIManager sets the scale to 0 again.
    Time::SetTimeScale(1.0f);
    // The counters are static and outlive this component, so a new level would otherwise start
    // with the old counts.
    dumperTasks = excavatorTasks = dumperTotalTasks = excavatorTotalTasks = totalTasks = 0;

    int n = Prefs::GetInt("levelno");
    if (n < 1) {
        // Only a step back from level 1 can leave this; play level 1 and keep the store in line,
        // so that completing it advances to 2 and not to 1 again.
        Log::Warn("stored level " + std::to_string(n) + " is below 1; playing level 1");
        n = 1;
        Prefs::SetInt("levelno", n);
    }
    Log::Print("level num : ", n);
    // A number above the count of level objects shows none; the objective and machine events are
    // still raised.
    if (n <= LevelObjectCount())
        if (Transform* level = GetTransform().GetChild(n - 1)) level->Owner().SetActive(true);

    const LevelRow& row = Row(n);
    EventManager::ObjectiveDialogeEvent.Raise(true, row.objective);
    int machine = row.machine >= 0 ? row.machine : Random::Range(0, 2);
    EventManager::VehicleChangeEvent.Raise(machine);

    dumperTotalTasks = row.dumperTotal;
    excavatorTotalTasks = row.excavatorTotal;

    if (row.parksDumper) {
        CallLater("FreezeDumper", 1.0f);
        Transform* level = n <= LevelObjectCount() ? GetTransform().GetChild(n - 1) : nullptr;
        Transform* spot = level ? level->Find("dumperpos") : nullptr;
        // Child 0 is the truck, even when the driven machine is the excavator.
        Transform* truck = vehicles ? vehicles->transform.GetChild(0) : nullptr;
        if (spot && truck) {
            truck->SetPosition(spot->Position());
            truck->SetRotation(spot->Rotation());
        }
        EventManager::DumperUpperColliderEvent.Raise(true);
        if (row.switchesToTools) CallLater("DelayInSwitching", 1.0f);
    }
    if (row.sandLoad) EventManager::DumperSandScaleEvent.Raise();
    if (row.stonesLoad) EventManager::DumperStonesEvent.Raise(true);

    totalTasks = dumperTotalTasks + excavatorTotalTasks;
}

void LevelManager::GetVehiclePos(SceneObject* machine) {
    if (!machine) return;
    Transform* parent = machine->transform.Parent();
    // Stored before the level tests, because FreezeDumper and SetUp read it whether or not a start
    // position exists.
    vehicles = parent ? &parent->Owner() : nullptr;
    int n = Prefs::GetInt("levelno");
    if (n > LevelObjectCount() || n < 1) return;
    Transform* level = GetTransform().GetChild(n - 1);
    Transform* start = level ? level->Find("vehiclepos") : nullptr;
    if (!start) return;
    machine->transform.SetPosition(start->Position());
    machine->transform.SetRotation(start->Rotation());
}

void LevelManager::FreezeDumper() {
    // Runs a second after SetUp, so the truck is looked up afresh and may be gone by then.
    Transform* truck = vehicles ? vehicles->transform.GetChild(0) : nullptr;
    if (!truck) return;
    if (auto* body = truck->Owner().GetComponent<RigidBody>()) body->SetConstraints(RigidbodyConstraints::FreezeAll);
}

// VehicleManager freezes the driven machine on this event, and UIManager swaps the control panels.
void LevelManager::DelayInSwitching() { EventManager::SwitchToolControlsEvent.Raise(true); }

int LevelManager::ActiveLevelObject() const {
    // The result is a zero-based child index: level 3 is reported as 2.
    for (int i = 0; i < LevelObjectCount(); ++i)
        if (GetTransform().GetChild(i)->Owner().ActiveSelf()) return i;
    return -1;
}

}  // namespace pg
