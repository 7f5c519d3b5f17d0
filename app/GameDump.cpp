/*
 * Gives the script driver its knowledge of the game: which scenes exist, the commands of the
 * neighbouring modules, two expectations about objects, and dump sections on tasks and machines.
 * One call does it all, and it must come before a script is parsed, since parsing looks commands
 * up by name. Dump sections appear in the order they are added here, the neighbours' first. Frozen
 * axes go through the same name helpers in the expectation's messages and in the dump, so both
 * spell them alike.
 */
#include "app/GameDump.h"

#include <cstdlib>
#include <optional>

#include "app/ScreenshotScript.h"
#include "app/ScriptDriver.h"
#include "app/AdsScript.h"
#include "app/UiScript.h"
#include "app/VehicleDump.h"
#include "app/MachinesDump.h"
#include "engine/physics/RigidBody.h"
#include "game/levelflow/LevelManager.h"
#include "game/levelflow/VehicleManager.h"
#include "game/scenes/Scenes.h"

namespace pg {
namespace {

// Tests single axes, so a combined mask comes out as its separate axes, in the order of this
// table. A mask with nothing frozen gives an empty list.
std::vector<std::string> ConstraintNames(RigidbodyConstraints c) {
    static const std::pair<RigidbodyConstraints, const char*> names[] = {
        {RigidbodyConstraints::FreezePositionX, "FreezePositionX"}, {RigidbodyConstraints::FreezePositionY, "FreezePositionY"},
        {RigidbodyConstraints::FreezePositionZ, "FreezePositionZ"}, {RigidbodyConstraints::FreezeRotationX, "FreezeRotationX"},
        {RigidbodyConstraints::FreezeRotationY, "FreezeRotationY"}, {RigidbodyConstraints::FreezeRotationZ, "FreezeRotationZ"},
    };
    std::vector<std::string> out;
    for (auto& [bit, name] : names)
        if (HasAny(c, bit)) out.push_back(name);
    return out;
}

// One unknown word makes the whole result empty. An empty list of words gives None.
std::optional<RigidbodyConstraints> ParseConstraints(const std::vector<std::string>& words) {
    static const std::pair<const char*, RigidbodyConstraints> names[] = {
        {"None", RigidbodyConstraints::None},
        {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
        {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
        {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
        {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
        {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
        {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
        {"FreezePosition", RigidbodyConstraints::FreezePosition},
        {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
        {"FreezeAll", RigidbodyConstraints::FreezeAll},
    };
    RigidbodyConstraints c = RigidbodyConstraints::None;
    for (auto& w : words) {
        bool found = false;
        for (auto& [n, v] : names)
            if (w == n) {
                // Flags are merged, so their order and repeats do not matter: "FreezePositionX
                // FreezeRotationY" equals the reverse.
                c = c | v;
                found = true;
            }
        if (!found) return std::nullopt;
    }
    return c;
}

// An empty list reads "None", the word ParseConstraints accepts for it, so a message can be copied
// back into a script.
std::string Join(const std::vector<std::string>& v) {
    std::string s;
    for (auto& w : v) s += (s.empty() ? "" : " ") + w;
    return s.empty() ? "None" : s;
}

}  // namespace

void RegisterGameDump() {
    // Lets `load` refuse an unknown index while the script is parsed. Without a table that early
    // test is skipped.
    ScriptDriver::SetSceneTable(IsGameScene);
    RegisterUiScript();
    RegisterAdsScript();
    RegisterScreenshotCommand();
    RegisterVehicleDump();
    RegisterMachinesDump();
    // expect constraints PATH FLAG... : the body's frozen axes are exactly these.
    ScriptDriver::AddCommand(
        "expect constraints",
        {[](const std::vector<std::string>& a) -> std::string {
             // At least one flag is required, so a body with nothing frozen is written as None.
             if (a.size() < 2) return "usage: expect constraints NAME FLAG...";
             if (!ParseConstraints({a.begin() + 1, a.end()})) return "unknown constraint flag in: " + Join({a.begin() + 1, a.end()});
             return "";
         },
         [](ScriptDriver&, const ScriptCommand& c) -> std::string {
             // args[0] is "constraints", so the path is args[1] and the flags start at args[2].
             const std::string& path = c.args[1];
             SceneObject* o = ScriptDriver::ResolvePath(path);
             if (!o) return "no object " + path;
             auto* body = o->GetComponent<RigidBody>();
             if (!body) return path + " has no rigid body";
             // Dereferenced without a test because the check has already parsed these same words.
             RigidbodyConstraints want = *ParseConstraints({c.args.begin() + 2, c.args.end()});
             // The match is exact: a body with one more frozen axis than listed fails too.
             if (body->Constraints() == want) return "";
             return "wanted " + path + " frozen " + Join(ConstraintNames(want)) + ", found " +
                    Join(ConstraintNames(body->Constraints()));
         }});
    // expect near PATH OTHER METRES : two objects' world positions lie this close.
    ScriptDriver::AddCommand(
        "expect near",
        {[](const std::vector<std::string>& a) -> std::string {
             if (a.size() != 3) return "usage: expect near NAME OTHER METRES";
             float d = 0;
             // Zero is allowed and asks for the very same position.
             if (!ScriptDriver::ParseNumber(a[2], d) || d < 0) return "not a distance: " + a[2];
             return "";
         },
         [](ScriptDriver&, const ScriptCommand& c) -> std::string {
             SceneObject* a = ScriptDriver::ResolvePath(c.args[1]);
             SceneObject* b = ScriptDriver::ResolvePath(c.args[2]);
             if (!a) return "no object " + c.args[1];
             if (!b) return "no object " + c.args[2];
             // Measured between the two transforms' positions, not between the surfaces of the
             // objects. The limit itself passes: with METRES 2, a distance of 2 is near and 2.01
             // is not.
             float d = Distance(a->transform.Position(), b->transform.Position());
             float want = 0;
             ScriptDriver::ParseNumber(c.args[3], want);
             if (d <= want) return "";
             return "wanted " + c.args[1] + " within " + c.args[3] + " m of " + c.args[2] + ", found " + std::to_string(d) + " m";
         }});

    // These counters are static, so the section is written even when the scene has no
    // LevelManager.
    ScriptDriver::AddDumpSection("tasks", [](JsonWriter& j) {
        j.BeginObject();
        j.Key("dumperTasks").Value(LevelManager::dumperTasks);
        j.Key("excavatorTasks").Value(LevelManager::excavatorTasks);
        j.Key("dumperTotalTasks").Value(LevelManager::dumperTotalTasks);
        j.Key("excavatorTotalTasks").Value(LevelManager::excavatorTotalTasks);
        j.Key("totalTasks").Value(LevelManager::totalTasks);
        j.EndObject();
    });
    ScriptDriver::AddDumpSection("currentVehicleIndex", [](JsonWriter& j) { j.Value(VehicleManager::currentVehicleIndex); });
    ScriptDriver::AddDumpSection("activeLevelObject", [](JsonWriter& j) {
        auto* lm = dynamic_cast<LevelManager*>(ScriptDriver::FindComponent(LevelManager::kTypeName));
        // A missing manager and a negative index both end up as null.
        int index = lm ? lm->ActiveLevelObject() : -1;
        if (index < 0)
            j.Null();
        else
            j.Value(index);
    });
    // Describes the direct children of the VehicleManager's transform, in child order. Without a
    // manager the section is an empty array, not null.
    ScriptDriver::AddDumpSection("machines", [](JsonWriter& j) {
        j.BeginArray();
        auto* vm = dynamic_cast<VehicleManager*>(ScriptDriver::FindComponent(VehicleManager::kTypeName));
        if (vm) {
            for (Transform* t : vm->GetTransform().Children()) {
                SceneObject& m = t->Owner();
                // May be null. Speed, kinematic and constraints then fall back to 0, false and an
                // empty array, so every entry has the same keys.
                auto* body = m.GetComponent<RigidBody>();
                j.BeginObject();
                j.Key("name").Value(m.Name());
                j.Key("active").Value(m.ActiveInHierarchy());
                j.Key("tag").Value(m.Tag());
                j.Key("position").Value(t->Position());
                j.Key("euler").Value(t->EulerAngles());
                // The length of the velocity, so direction is lost: (3, 0, 4) reads 5, and
                // reversing at the same pace reads 5 as well.
                j.Key("speed").Value(body ? body->Velocity().Length() : 0.0f);
                j.Key("kinematic").Value(body ? body->IsKinematic() : false);
                j.Key("constraints").BeginArray();
                if (body)
                    for (auto& n : ConstraintNames(body->Constraints())) j.Value(n);
                j.EndArray();
                j.EndObject();
            }
        }
        j.EndArray();
    });
}

}  // namespace pg
