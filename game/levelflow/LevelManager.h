#pragma once
// Turns the stored level number into a running level and owns the shared task counters.
#include <string>

#include "engine/core/SceneObject.h"

namespace pg {

struct LevelRow {
    std::string objective;
    int machine;  // 0 dumper truck, 1 excavator, -1 drawn at random
    int dumperTotal;
    int excavatorTotal;
    bool parksDumper;        // truck to "dumperpos", frozen 1 s after the objective closes
    bool switchesToTools;    // tool controls 1 s after the objective closes
    bool sandLoad;           // DumperSandScaleEvent
    bool stonesLoad;         // DumperStonesEvent
};

class LevelManager : public Behaviour {
    PG_COMPONENT(LevelManager)
public:
    static inline int dumperTasks = 0;
    static inline int excavatorTasks = 0;
    static inline int dumperTotalTasks = 0;
    static inline int excavatorTotalTasks = 0;
    static inline int totalTasks = 0;

    // The row for a stored level number: 1 to 10, or the free drive for any other.
    static const LevelRow& Row(int levelNumber);
    static constexpr int kFreeModeLevel = 31;

    static void DeclareOperations(Operations<LevelManager>& ops);

    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

    void GetVehiclePos(SceneObject* machine);
    void FreezeDumper();
    void DelayInSwitching();

    // The level object now shown, or -1.
    int ActiveLevelObject() const;

private:
    void SetUp();
    int LevelObjectCount() const { return GetTransform().ChildCount(); }

    Ref<SceneObject> vehicles;
};

}  // namespace pg
