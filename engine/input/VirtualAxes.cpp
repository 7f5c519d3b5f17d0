/*
 * Resolves a named axis from three sources in order: a held value, the latest registered active
 * publisher, then the engine's own axis. Controls register under a name and push values by id,
 * while readers ask by name, so two maps link ids and names. The state belongs to the current
 * engine, and activity is tested anew at each read.
 */
#include "engine/input/VirtualAxes.h"

#include <cmath>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace pg {
namespace {

// One control's claim on a name. Its value is kept while it is inactive and shows again once the
// predicate turns true.
struct Publisher {
    int id = 0;
    std::function<bool()> isActive;
    float value = 0.0f;
};

struct State {
    // Publishers per name in registration order. A name keeps its (possibly empty) entry until
    // Reset, so a control's own axis that has no engine counterpart reads 0 quietly while hidden.
    std::map<std::string, std::vector<Publisher>, std::less<>> publishers;
    // Register and Unregister must change this together with the publisher lists, since an id is
    // found only through its name.
    std::unordered_map<int, std::string> nameOf;
    std::map<std::string, float, std::less<>> holds;
    bool engineFallback = true;
    std::set<std::string> warned;
};

struct AxesModule : EngineModule {
    State state;
    int nextId = 1;  // outlives Reset so a stale id can never hit a new publisher
};

AxesModule& M() { return Engine::Get().Own<AxesModule>(); }
State& S() { return M().state; }

void WarnOnce(const std::string& what, const std::string& line) {
    if (S().warned.insert(what).second) Log::Warn(line);
}

// Searches from the back: with A registered before B, B wins while active and A takes over when
// B's predicate turns false. The pointer goes into the list, hence the ban on registering from a
// predicate.
const Publisher* Winner(const std::string& name) {
    auto it = S().publishers.find(name);
    if (it == S().publishers.end()) return nullptr;
    const std::vector<Publisher>& list = it->second;
    for (auto p = list.rbegin(); p != list.rend(); ++p)
        if (!p->isActive || p->isActive()) return &*p;
    return nullptr;
}

Publisher* Find(int id) {
    auto name = S().nameOf.find(id);
    if (name == S().nameOf.end()) return nullptr;
    for (Publisher& p : S().publishers[name->second])
        if (p.id == id) return &p;
    return nullptr;
}

}  // namespace

int VirtualAxes::Register(const std::string& name, std::function<bool()> isActive) {
    int id = M().nextId++;
    S().publishers[name].push_back(Publisher{id, std::move(isActive), 0.0f});
    S().nameOf.emplace(id, name);
    return id;
}

void VirtualAxes::SetValue(int id, float value) {
    Publisher* p = Find(id);
    if (!p) {
        WarnOnce("id:" + std::to_string(id),
                 "virtual axes: SetValue on publisher " + std::to_string(id) + ", which is not registered");
        return;
    }
    if (!std::isfinite(value)) {
        const std::string& name = S().nameOf[id];
        // Hold uses the same warning key, so a name is reported once for both.
        WarnOnce("nonfinite:" + name,
                 "virtual axes: dropped a non-finite value for '" + name + "'; keeping the last good one");
        return;
    }
    p->value = value;
}

void VirtualAxes::Unregister(int id) {
    auto name = S().nameOf.find(id);
    if (name == S().nameOf.end()) return;
    // Must come before the erase below, which destroys the name this line looks up.
    std::erase_if(S().publishers[name->second], [id](const Publisher& p) { return p.id == id; });
    S().nameOf.erase(name);
}

bool VirtualAxes::Has(const std::string& name) {
    // The engine fallback does not count, so GetAxis may return a non-zero value for a name this
    // denies.
    return IsHeld(name) || Winner(name) != nullptr;
}

float VirtualAxes::GetAxis(const std::string& name) {
    auto held = S().holds.find(name);
    if (held != S().holds.end()) return held->second;
    if (const Publisher* p = Winner(name)) return p->value;
    // An engine axis reads 0 here only with the fallback off. Another name reads 0 if it was ever
    // registered since Reset, whatever the fallback.
    if (Input::HasAxis(name) ? !S().engineFallback : S().publishers.count(name) > 0) return 0.0f;
    return Input::GetAxis(name);  // reports a name nobody knows
}

void VirtualAxes::Hold(const std::string& name, float value) {
    if (!std::isfinite(value)) {
        WarnOnce("nonfinite:" + name,
                 "virtual axes: dropped a non-finite value for '" + name + "'; keeping the last good one");
        return;
    }
    S().holds[name] = value;
}

void VirtualAxes::Release(const std::string& name) {
    auto it = S().holds.find(name);
    if (it != S().holds.end()) S().holds.erase(it);
}

bool VirtualAxes::IsHeld(const std::string& name) {
    return S().holds.find(name) != S().holds.end();
}

void VirtualAxes::SetEngineFallback(bool on) { S().engineFallback = on; }

void VirtualAxes::Reset() {
    // The id counter lies outside this state and runs on. Controls are not told, so they must
    // register again.
    S() = State{};
}

}  // namespace pg
