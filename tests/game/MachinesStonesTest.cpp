// Level 7 probe (development).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/input/VirtualAxes.h"
#include "game/levelflow/LevelManager.h"
#include "game/machines/ExcavatorToolsWorking.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/Scenes.h"

using namespace pg;

namespace {

void P(const char* what, Vec3 v) { std::printf("%-14s %7.2f %7.2f %7.2f\n", what, v.x, v.y, v.z); }

TEST(Level7Probe, Positions) {
    auto engine = std::make_unique<Engine>();
    RegisterGameScenes();
    Prefs::SetInt("levelno", 7);
    engine->Start(kGameScene);
    engine->Step(1.0 / 60);
    Time::SetTimeScale(1);
    engine->RunSeconds(1.5);
    SceneObject* ex = &SceneObject::Find("VehicleManager")->transform.GetChild(1)->Owner();
    SceneObject* truck = &SceneObject::Find("VehicleManager")->transform.GetChild(0)->Owner();
    auto* tools = ex->GetComponent<ExcavatorToolsWorking>();
    P("excavator", ex->transform.Position());
    P("truck", truck->transform.Position());
    P("upper", truck->transform.Find("UperCollider")->Position());
    for (int i = 1; i <= 5; ++i) {
        Transform* st = SceneObject::Find("LevelManager")->transform.Find("Level7/Stones/Stone" + std::to_string(i));
        if (st) P("stone", st->Position());
    }
    auto pose = [&](const char* label) {
        std::printf("%s: big %.1f small %.1f scoop %.1f\n", label, tools->bigArm->transform.LocalEulerAngles().z,
                    tools->smallArm->transform.LocalEulerAngles().z, tools->scoopTool->transform.LocalEulerAngles().z);
        P(" scoop", tools->scoopTool->transform.Position());
        Transform* tc = tools->scoopTool->transform.GetChild(1);
        for (Transform* c : tc->Children()) P((" " + c->Owner().Name()).c_str(), c->Position());
        P(" scoop up", tools->scoopTool->transform.Up());
        P(" scoop right", tools->scoopTool->transform.Right());
    };
    pose("start");
    const char* script = std::getenv("L7");
    // script: sequence of "axis value seconds;"
    if (script) {
        char name[32];
        float v, secs;
        const char* p = script;
        int n;
        while (std::sscanf(p, " %31s %f %f;%n", name, &v, &secs, &n) == 3) {
            VirtualAxes::Hold(name, v);
            engine->RunSeconds(secs);
            VirtualAxes::Hold(name, 0);
            p += n;
            pose(name);
            for (int i = 1; i <= 5; ++i) {
                Transform* st = SceneObject::Find("LevelManager")->transform.Find("Level7/Stones/Stone" + std::to_string(i));
                if (st) P("stone", st->Position());
            }
            std::printf("dumperTasks %d\n", LevelManager::dumperTasks);
        }
    }
}

}  // namespace
namespace {
TEST(Level7Probe, Sweep) {
    auto engine = std::make_unique<Engine>();
    RegisterGameScenes();
    Prefs::SetInt("levelno", 7);
    engine->Start(kGameScene);
    engine->Step(1.0 / 60);
    Time::SetTimeScale(1);
    engine->RunSeconds(1.5);
    SceneObject* ex = &SceneObject::Find("VehicleManager")->transform.GetChild(1)->Owner();
    auto* tools = ex->GetComponent<ExcavatorToolsWorking>();
    for (float scoop : {0.f, 30.f, 60.f, 80.f, 100.f, 125.f}) {
        tools->scoopTool->transform.SetLocalEulerAngles({0, 0, scoop});
        Vec3 u = tools->scoopTool->transform.Up(), r = tools->scoopTool->transform.Right();
        std::printf("scoop %5.0f up %5.2f %5.2f right %5.2f %5.2f\n", scoop, u.y, u.z, r.y, r.z);
    }
    tools->scoopTool->transform.SetLocalEulerAngles({0, 0, 30});
    for (float big : {0.f, 20.f, 40.f, 55.f})
        for (float small : {0.f, 30.f, 60.f, 90.f, 118.f}) {
            tools->bigArm->transform.SetLocalEulerAngles({0, 0, big});
            tools->smallArm->transform.SetLocalEulerAngles({0, 0, small});
            Vec3 p = tools->scoopTool->transform.Position();
            Vec3 u = tools->scoopTool->transform.Up();
            std::printf("big %3.0f small %3.0f scoop at y %6.2f z %6.2f  up %5.2f %5.2f\n", big, small, p.y, p.z, u.y, u.z);
        }
}
}  // namespace
