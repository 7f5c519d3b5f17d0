// The game keeps a few choices in process-wide fields (the steering mode, the dig point, the task
// counters), as a player's session does across scene loads. Each test starts from what a fresh
// process has, so no test leans on what an earlier one chose, in any order.
#include <gtest/gtest.h>

#include "game/levelflow/LevelManager.h"
#include "game/levelflow/VehicleManager.h"
#include "game/machines/ExcavatorDiging.h"
#include "game/machines/ExcavatorToolsWorking.h"
#include "game/vehicle/CarController.h"
#include "game/vehicle/SteeringWheelScript.h"

namespace pg {
namespace {

class FreshGameStatics : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        Constants::isSteeringWheel = Constants::isSteerButton = Constants::isSteertilt = false;
        SteeringWheelScript::wheelAngle = 0;
        ExcavatorDiging::hitPoint = {};
        ExcavatorDiging::isdigg = false;
        ExcavatorToolsWorking::isShovelUp = false;
        VehicleManager::currentVehicleIndex = 0;
        LevelManager::dumperTasks = LevelManager::excavatorTasks = 0;
        LevelManager::dumperTotalTasks = LevelManager::excavatorTotalTasks = LevelManager::totalTasks = 0;
    }
};

const bool kInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshGameStatics);
    return true;
}();

}  // namespace
}  // namespace pg
