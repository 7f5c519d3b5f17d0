// Level 7 on the real map: the scoop's solid boxes move on a body of their own, so the scoop can
// take a stone from under it on the bench, carry it over the truck and tip it onto the truck.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/input/VirtualAxes.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/RigidBody.h"
#include "game/levelflow/LevelManager.h"
#include "game/machines/ExcavatorDiging.h"
#include "game/machines/ExcavatorToolsWorking.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/Scenes.h"

using namespace pg;

namespace {

class LevelSeven : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<Engine>();
        RegisterGameScenes();
        Prefs::SetInt("levelno", 7);
        engine->Start(kGameScene);
        engine->Step(1.0 / 60);
        Time::SetTimeScale(1);  // past the objective's pause
        engine->RunSeconds(1.2);  // the truck is frozen at its spot after 1 s
        SceneObject* vm = SceneObject::Find("VehicleManager");
        excavator = &vm->transform.GetChild(1)->Owner();
        truck = &vm->transform.GetChild(0)->Owner();
        tools = excavator->GetComponent<ExcavatorToolsWorking>();
        scoop = tools->scoopTool->GetComponent<ExcavatorDiging>();
    }
    void TearDown() override {
        engine.reset();
    }

    // Holds the sticks together for that long, then lets them go.
    void Hold(std::initializer_list<std::pair<const char*, float>> axes, double seconds) {
        for (auto& [name, v] : axes) VirtualAxes::Hold(name, v);
        engine->RunSeconds(seconds);
        for (auto& [name, v] : axes) VirtualAxes::Hold(name, 0);
    }

    Transform* Stone(int i) {
        return SceneObject::Find("LevelManager")->transform.Find("Level7/Stones/Stone" + std::to_string(i));
    }

    std::unique_ptr<Engine> engine;
    SceneObject* excavator = nullptr;
    SceneObject* truck = nullptr;
    ExcavatorToolsWorking* tools = nullptr;
    ExcavatorDiging* scoop = nullptr;
};

TEST_F(LevelSeven, TheToolBoxesRideOnAKinematicBodyOfTheirOwnAndStaySolidOnTheBench) {
    ASSERT_TRUE(scoop && scoop->toolColliders);
    auto* body = scoop->toolColliders->GetComponent<RigidBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->IsKinematic());
    ASSERT_GT(scoop->toolColliders->transform.ChildCount(), 0);
    for (Transform* t : scoop->toolColliders->transform.Children()) {
        auto* box = t->Owner().GetComponent<BoxCollider>();
        ASSERT_NE(box, nullptr) << t->Owner().Name();
        EXPECT_EQ(box->AttachedRigidbody(), body) << t->Owner().Name();
        EXPECT_NE(box->AttachedRigidbody(), excavator->GetComponent<RigidBody>());
        EXPECT_FALSE(box->IsTrigger()) << t->Owner().Name();
    }
    // The scoop level and deep in the bench: the bench is not ground, nothing is dug, the boxes
    // stay solid.
    Hold({{"Vertical", -1}}, 0.8);
    Hold({{"Horizontal", 1}}, 2.8);
    Hold({{"Horizontal1", 1}}, 1.3);
    Hold({{"Vertical1", -1}}, 1.0);
    EXPECT_NEAR(tools->bigArm->transform.LocalEulerAngles().z, 30.0f, 1e-3f);
    Vec3 bench = SceneObject::Find("LevelManager")->transform.Find("Level7/Bench")->Position();
    EXPECT_LT(tools->scoopTool->transform.Position().y, bench.y + 1.0f);
    EXPECT_FALSE(ExcavatorDiging::isdigg);
    for (Transform* t : scoop->toolColliders->transform.Children())
        EXPECT_FALSE(t->Owner().GetComponent<BoxCollider>()->IsTrigger()) << t->Owner().Name();
}

TEST_F(LevelSeven, TheScoopLiftsAStoneFromUnderItAndTheTruckCountsItOnceWhenItLandsOnTop) {
    Transform* stone = Stone(1);
    ASSERT_NE(stone, nullptr);
    const float onBench = stone->Position().y;
    // Small arm in, scoop to 100, turn to beside the stone, down into the bench, under the stone.
    Hold({{"Vertical", -1}}, 0.8);
    Hold({{"Horizontal", 1}}, 2.8);
    Hold({{"Horizontal1", 1}}, 1.3);
    Hold({{"Vertical1", -1}}, 1.0);
    EXPECT_NEAR(stone->Position().y, onBench, 0.05f);  // the scoop went down beside it
    Hold({{"Horizontal1", -1}}, 0.5);
    EXPECT_NEAR(stone->Position().y, onBench, 0.05f);  // and under it inside the bench
    // Up, with the scoop turned on as far as the big arm turns, so the floor stays level.
    Hold({{"Vertical1", 1}, {"Horizontal", 1}}, 1.0);
    // Its underside is now above the truck's top.
    Transform* top = truck->transform.Find("UperCollider");
    ASSERT_NE(top, nullptr);
    const float truckTop = top->Position().y + 0.1f;
    EXPECT_GT(stone->Position().y - 0.25f, truckTop);
    EXPECT_TRUE(stone->Owner().CompareTag("stone"));
    EXPECT_EQ(LevelManager::dumperTasks, 0);
    // Carried round over the truck: it turns with the scoop and clears the truck's top.
    Hold({{"Horizontal1", 1}}, 2.8);
    Vec3 scoopAt = tools->scoopTool->transform.Position();
    EXPECT_LT((stone->Position() - scoopAt).Length(), 1.2f);
    EXPECT_EQ(LevelManager::dumperTasks, 0);
    // Reach out and tip: it slides out onto the truck, which counts it and retags it.
    Hold({{"Vertical", -1}}, 1.2);
    Hold({{"Horizontal", -1}}, 1.5);
    engine->RunSeconds(1.0);
    EXPECT_EQ(LevelManager::dumperTasks, 1);
    EXPECT_TRUE(stone->Owner().CompareTag("Untagged"));
    EXPECT_GT(stone->Position().y - 0.25f, truckTop - 0.05f);
    EXPECT_NEAR(stone->Position().x, top->Position().x, 2.2f);
    EXPECT_NEAR(stone->Position().z, top->Position().z, 1.4f);
    // Lying on the truck it counts no more; the other stones still lie on the bench.
    engine->RunSeconds(1.0);
    EXPECT_EQ(LevelManager::dumperTasks, 1);
    for (int i = 2; i <= 5; ++i) {
        ASSERT_NE(Stone(i), nullptr);
        EXPECT_TRUE(Stone(i)->Owner().CompareTag("stone")) << i;
        EXPECT_NEAR(Stone(i)->Position().y, onBench, 0.05f) << i;
    }
}

}  // namespace
