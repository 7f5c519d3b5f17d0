// What a script sees of digging, pouring and tipping.
#include "app/MachinesDump.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>

#include "app/ScriptDriver.h"
#include "engine/terrain/Terrain.h"
#include "game/levelflow/LevelManager.h"
#include "game/machines/Digg.h"
#include "game/machines/DumperToolWorking.h"
#include "game/machines/DumperTruckTasks.h"
#include "game/machines/ExcavatorDiging.h"
#include "game/machines/ExcavatorScript.h"
#include "game/machines/ExcavatorToolsWorking.h"

namespace pg {
namespace {

// Searched by type name on every call and not kept, so no pointer outlives a scene change. Null
// when no live component of the type is loaded; callers must test for it. The other finders below
// work the same way.
ExcavatorToolsWorking* Tools() {
    return dynamic_cast<ExcavatorToolsWorking*>(ScriptDriver::FindComponent(ExcavatorToolsWorking::kTypeName));
}
ExcavatorDiging* Scoop() {
    return dynamic_cast<ExcavatorDiging*>(ScriptDriver::FindComponent(ExcavatorDiging::kTypeName));
}
ExcavatorScript* Tracks() {
    return dynamic_cast<ExcavatorScript*>(ScriptDriver::FindComponent(ExcavatorScript::kTypeName));
}
// Empty in two cases: there is no ExcavatorScript, or there is one and it has no gap to report.
// Callers see no difference between them.
std::optional<double> GroundGap() {
    ExcavatorScript* e = Tracks();
    std::optional<float> gap = e ? e->GroundGap() : std::nullopt;
    return gap ? std::optional<double>(*gap) : std::nullopt;
}
DumperToolWorking* Tipper() {
    return dynamic_cast<DumperToolWorking*>(ScriptDriver::FindComponent(DumperToolWorking::kTypeName));
}
// How high the truck's root stands over the terrain under it: about 1 m on its wheels, below
// zero when it has gone through the ground or off the map.
std::optional<double> TruckAboveGround() {
    DumperToolWorking* d = Tipper();
    Terrain* t = Terrain::ActiveTerrain();
    // Either one missing leaves nothing to measure, so the result is empty rather than 0, which
    // would read as a truck level with the ground.
    if (!d || !t) return std::nullopt;
    Vec3 at = d->GetTransform().Position();
    return at.y - t->SampleHeight(at);
}
DumperTruckTasks* TruckTasks() {
    return dynamic_cast<DumperTruckTasks*>(ScriptDriver::FindComponent(DumperTruckTasks::kTypeName));
}
Digg* Digger() { return dynamic_cast<Digg*>(ScriptDriver::FindComponent(Digg::kTypeName)); }

// Ground lowered by more than this counts as dug.
constexpr float kDugThreshold = 0.05f;

// Any other letter gives no value, so a name such as "sandSize.w" is reported as missing instead
// of read as 0.
std::optional<double> Axis(Vec3 v, const std::string& axis) {
    if (axis == "x") return v.x;
    if (axis == "y") return v.y;
    if (axis == "z") return v.z;
    return std::nullopt;
}

// A missing part reads as zero angles, the same as a part that is not turned.
Vec3 Angles(const Ref<SceneObject>& o) { return o ? o->transform.LocalEulerAngles() : Vec3{}; }

// Totals over the whole terrain, so that a script can tell digging or painting by comparing
// numbers. The sums are doubles because a small change would be lost in a float that has added up
// a large map.
struct TerrainStats {
    int resolution = 0;
    Vec3 size;
    double sumHeights = 0;
    float minHeight = 0;
    double sumLayer1 = 0;
};
std::optional<TerrainStats> Stats() {
    Terrain* t = Terrain::ActiveTerrain();
    // A terrain without data is treated like no terrain.
    if (!t || !t->data) return std::nullopt;
    const TerrainData& d = *t->data;
    TerrainStats s;
    s.resolution = d.HeightmapResolution();
    s.size = d.Size();
    // The height map is square. Widening before the multiplication keeps a large resolution from
    // overflowing int.
    size_t n = static_cast<size_t>(s.resolution) * s.resolution;
    // Starts from the first sample, since starting from 0 would hide the true minimum of a map
    // that lies wholly above 0. An empty map keeps 0.
    s.minHeight = n ? d.HeightArray()[0] : 0;
    for (size_t i = 0; i < n; ++i) {
        s.sumHeights += d.HeightArray()[i];
        s.minHeight = std::min(s.minHeight, d.HeightArray()[i]);
    }
    // A row holds the layers of each cell side by side. With 4 cells and 3 layers it is 12 long,
    // and the loop reads layer 1 at 1, 4, 7 and 10.
    const size_t rowLen = static_cast<size_t>(d.AlphamapWidth()) * d.AlphamapLayers();
    // With a single layer the loop would start at index 1 with a stride of 1 and add up layer 0
    // instead.
    if (d.AlphamapLayers() > 1)
        for (int r = 0; r < d.AlphamapHeight(); ++r)
            for (size_t i = 1; i < rowLen; i += static_cast<size_t>(d.AlphamapLayers())) s.sumLayer1 += d.AlphaRow(r)[i];
    return s;
}

// The numbers `expect value` can test, by dotted name.
std::optional<double> ReadValue(const std::string& name) {
    // rfind from position 0 is a test for the prefix, and the number given to substr is the
    // prefix's length: 10 for "excavator.". Renaming a section means changing both.
    if (name.rfind("excavator.", 0) == 0) {
        std::string k = name.substr(10);
        // These first readings are static members and answer even when no excavator is loaded.
        if (k == "isShovelUp") return ExcavatorToolsWorking::isShovelUp ? 1 : 0;
        if (k == "isdigg") return ExcavatorDiging::isdigg ? 1 : 0;
        if (k == "hitPoint.x") return ExcavatorDiging::hitPoint.x;
        if (k == "hitPoint.y") return ExcavatorDiging::hitPoint.y;
        if (k == "hitPoint.z") return ExcavatorDiging::hitPoint.z;
        ExcavatorToolsWorking* t = Tools();
        ExcavatorDiging* d = Scoop();
        // A missing scoop or sand object gives no value here, which fails the line with a message.
        // The dump writes false in that case.
        if (k == "sandShown") return d && d->sand ? (d->sand->ActiveSelf() ? 1 : 0) : std::optional<double>{};
        if (k == "fillingSand") return d ? std::optional<double>(d->fillingSand ? 1 : 0) : std::nullopt;
        if (k == "groundGap") return GroundGap();
        if (k == "trackBottom") return Tracks() ? std::optional<double>(Tracks()->TrackBottom()) : std::nullopt;
        // Placed after the readings above because they do not use this component and must work
        // without it.
        if (!t) return std::nullopt;
        // The dump writes the full angles of this joint; the value tested here is their z part.
        if (k == "bigArm") return Angles(t->bigArm).z;
        if (k == "smallArm") return Angles(t->smallArm).z;
        if (k == "scoop") return Angles(t->scoopTool).z;
        return std::nullopt;
    }
    // The one name in the truck section, matched whole. Another name that starts with "truck."
    // falls through to the end and has no value.
    if (name == "truck.aboveGround") return TruckAboveGround();
    if (name.rfind("dumperBody.", 0) == 0) {
        std::string k = name.substr(11);
        DumperToolWorking* d = Tipper();
        if (!d) return std::nullopt;
        if (k == "tipAngle") return Angles(d->dumperBack).x;
        if (k == "barAngle") return Angles(d->dumperBackBar).x;
        // Unlike the excavator's reading of this name, a missing sand object counts as not shown
        // and gives 0.
        if (k == "sandShown") return d->dumperSand && d->dumperSand->ActiveSelf() ? 1 : 0;
        // Just the y part of the scale that the dump writes as a vector.
        if (k == "sandScale") return d->dumperSand ? d->dumperSand->transform.LocalScale().y : 0;
        if (k == "stonesShown") return d->DumperStones && d->DumperStones->ActiveSelf() ? 1 : 0;
        // The sizes come from a second component. Without it they have no value, though the
        // readings above still work. "dumperBody.sandSize.x" has by now become "sandSize.x", and
        // the last substr leaves "x" for Axis.
        DumperTruckTasks* t = TruckTasks();
        if (t && k.rfind("sandSize.", 0) == 0) return Axis(t->SandSize(), k.substr(9));
        if (t && k.rfind("bedSize.", 0) == 0) return Axis(t->bedSize, k.substr(8));
        return std::nullopt;
    }
    if (name == "tasks.excavatorTasks") return LevelManager::excavatorTasks;
    if (name == "tasks.dumperTasks") return LevelManager::dumperTasks;
    if (name.rfind("terrain.", 0) == 0) {
        std::string k = name.substr(8);
        // Walks the whole height map and layer 1 on each call, even for a reading as simple as the
        // resolution.
        auto s = Stats();
        if (!s) return std::nullopt;
        if (k == "resolution") return s->resolution;
        if (k == "sumHeights") return s->sumHeights;
        if (k == "minHeight") return s->minHeight;
        if (k == "sumLayer1") return s->sumLayer1;
        Digg* g = Digger();
        // The dig readings need the digger as well as the terrain. The dump uses the same
        // threshold, so the two agree.
        if (g && k == "digDepth") return g->Extent(kDugThreshold).depth;
        if (g && k == "digArea") return g->Extent(kDugThreshold).area;
        return std::nullopt;
    }
    return std::nullopt;
}


// A dotted name of one of the sections above, as the right side of a comparison.
bool IsValueName(const std::string& text) {
    // Must list the prefixes ReadValue knows. A section left out would still work on the left of a
    // comparison but be refused on the right.
    static const char* sections[] = {"excavator.", "dumperBody.", "truck.", "tasks.", "terrain."};
    // Looks at the prefix alone and wants something after it: "terrain." is refused, while
    // "terrain.xyz" passes here and fails when the line runs.
    for (const char* p : sections)
        if (text.rfind(p, 0) == 0 && text.size() > std::strlen(p)) return true;
    return false;
}

// Ordering operators are exact. Equality allows one part in ten thousand of the wanted value, but
// at least 0.0001: against 500 a reading of 500.04 is equal, against 0.5 a reading of 0.501 is
// not. The two equality operators are exact opposites, so one of them holds for any pair of finite
// numbers.
bool Compare(double v, const std::string& op, double want) {
    if (op == "<") return v < want;
    if (op == "<=") return v <= want;
    if (op == ">") return v > want;
    if (op == ">=") return v >= want;
    if (op == "==") return std::fabs(v - want) <= 1e-4 * std::max(1.0, std::fabs(want));
    if (op == "!=") return std::fabs(v - want) > 1e-4 * std::max(1.0, std::fabs(want));
    // Not reached from `expect value`, whose check admits the operators above and no others.
    return false;
}

}  // namespace

void RegisterMachinesDump() {
    ScriptDriver::AddDumpSection("excavator", [](JsonWriter& j) {
        ExcavatorToolsWorking* t = Tools();
        ExcavatorDiging* d = Scoop();
        // This component decides whether the section exists. The scoop may be missing on its own,
        // and its two flags then read false.
        if (!t) {
            j.Null();
            return;
        }
        j.BeginObject();
        j.Key("base").Value(Angles(t->baseRotate));
        j.Key("bigArm").Value(Angles(t->bigArm));
        j.Key("smallArm").Value(Angles(t->smallArm));
        j.Key("scoop").Value(Angles(t->scoopTool));
        j.Key("isShovelUp").Value(ExcavatorToolsWorking::isShovelUp);
        j.Key("isdigg").Value(ExcavatorDiging::isdigg);
        j.Key("hitPoint").Value(ExcavatorDiging::hitPoint);
        j.Key("sandShown").Value(d && d->sand && d->sand->ActiveSelf());
        j.Key("fillingSand").Value(d && d->fillingSand);
        // Without tracks this key is left out altogether, while groundGap below is present and
        // null.
        if (ExcavatorScript* e = Tracks()) j.Key("trackBottom").Value(e->TrackBottom());
        j.Key("groundGap");
        if (auto gap = GroundGap())
            j.Value(*gap);
        else
            j.Null();
        j.EndObject();
    });
    ScriptDriver::AddDumpSection("truck", [](JsonWriter& j) {
        auto above = TruckAboveGround();
        // Null when the truck or the terrain is missing.
        if (!above) {
            j.Null();
            return;
        }
        j.BeginObject();
        j.Key("aboveGround").Value(*above);
        j.EndObject();
    });
    ScriptDriver::AddDumpSection("dumperBody", [](JsonWriter& j) {
        DumperToolWorking* d = Tipper();
        if (!d) {
            j.Null();
            return;
        }
        j.BeginObject();
        j.Key("tipAngle").Value(Angles(d->dumperBack).x);
        j.Key("barAngle").Value(Angles(d->dumperBackBar).x);
        j.Key("sandShown").Value(d->dumperSand && d->dumperSand->ActiveSelf());
        // The full vector here, where `expect value` reads y. Without a sand object it is zero.
        j.Key("sandScale").Value(d->dumperSand ? d->dumperSand->transform.LocalScale() : Vec3{});
        j.Key("stonesShown").Value(d->DumperStones && d->DumperStones->ActiveSelf());
        // Both size keys are left out when the tasks component is absent.
        if (DumperTruckTasks* t = TruckTasks()) {
            j.Key("sandSize").Value(t->SandSize());
            j.Key("bedSize").Value(t->bedSize);
        }
        j.EndObject();
    });
    ScriptDriver::AddDumpSection("terrain", [](JsonWriter& j) {
        // Taken once, so the map is walked a single time and the figures below belong to the same
        // moment.
        auto s = Stats();
        if (!s) {
            j.Null();
            return;
        }
        j.BeginObject();
        j.Key("resolution").Value(s->resolution);
        j.Key("size").Value(s->size);
        j.Key("sumHeights").Value(s->sumHeights);
        j.Key("minHeight").Value(s->minHeight);
        j.Key("sumLayer1").Value(s->sumLayer1);
        if (Digg* g = Digger()) {
            // One measurement serves both keys.
            DigExtent e = g->Extent(kDugThreshold);
            j.Key("digDepth").Value(e.depth);
            j.Key("digArea").Value(e.area);
        }
        j.EndObject();
    });
    // expect value NAME OP NUMBER: a number of the machines' dump, e.g. `expect value excavator.scoop > 80`
    // (booleans read 1 and 0); in place of the number another value's name, as in
    // `expect value dumperBody.sandSize.x <= dumperBody.bedSize.x`.
    ScriptDriver::AddCommand(
        "expect value",
        {[](const std::vector<std::string>& a) -> std::string {
             if (a.size() != 3) return "usage: expect value NAME OP NUMBER|NAME";
             static const char* ops[] = {"<", "<=", ">", ">=", "==", "!="};
             bool known = false;
             for (const char* o : ops) known = known || a[1] == o;
             if (!known) return "unknown comparison " + a[1] + " (use < <= > >= == !=)";
             // A name on the right is judged by its prefix, because whether its machine exists is
             // known only once a scene is running.
             if (!ScriptDriver::Number(a[2]) && !IsValueName(a[2])) return "not a number nor a value name: " + a[2];
             return "";
         },
         [](ScriptDriver&, const ScriptCommand& c) -> std::string {
             // args[0] is "value", so the name, the operator and the right side are args[1] to
             // args[3].
             std::optional<double> v = ReadValue(c.args[1]);
             if (!v) return "no value " + c.args[1] + " (is its machine in the scene?)";
             std::optional<double> want = ScriptDriver::Number(c.args[3]);
             // Read right after the left side, with no frame in between, so both values belong to
             // the same moment.
             if (!want) want = ReadValue(c.args[3]);
             if (!want) return "no value " + c.args[3] + " (is its machine in the scene?)";
             if (Compare(*v, c.args[2], *want)) return "";
             // The right side's reading is added when it was given as a name, since the line
             // itself does not show that number.
             return "wanted " + c.args[1] + " " + c.args[2] + " " + c.args[3] + ", found " + std::to_string(*v) +
                    (IsValueName(c.args[3]) ? " against " + std::to_string(*want) : "");
         }});
}

}  // namespace pg
