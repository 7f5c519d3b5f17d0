#include "game/levelflow/EventManager.h"

#include <charconv>
#include <functional>
#include <map>

namespace pg {
namespace {

using Finder = SceneObject* (*)(const std::string&);
using Raiser = std::function<bool(const std::vector<std::string>&, Finder, std::string&)>;

bool ParseInt(const std::string& s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}
bool ParseBool(const std::string& s, bool& out) {
    if (s == "true") return out = true, true;
    if (s == "false") return out = false, true;
    return false;
}

bool WantCount(const std::vector<std::string>& a, size_t n, std::string& err) {
    if (a.size() == n) return true;
    err = "takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s") + ", got " + std::to_string(a.size());
    return false;
}

Raiser None(const Event<>& e) {
    return [&e](const std::vector<std::string>& a, Finder, std::string& err) {
        if (!WantCount(a, 0, err)) return false;
        e.Raise();
        return true;
    };
}
Raiser Int(const Event<int>& e) {
    return [&e](const std::vector<std::string>& a, Finder, std::string& err) {
        int v;
        if (!WantCount(a, 1, err)) return false;
        if (!ParseInt(a[0], v)) return err = "wants an int, got \"" + a[0] + "\"", false;
        e.Raise(v);
        return true;
    };
}
Raiser Bool(const Event<bool>& e) {
    return [&e](const std::vector<std::string>& a, Finder, std::string& err) {
        bool v;
        if (!WantCount(a, 1, err)) return false;
        if (!ParseBool(a[0], v)) return err = "wants true or false, got \"" + a[0] + "\"", false;
        e.Raise(v);
        return true;
    };
}
Raiser Obj(const Event<SceneObject*>& e) {
    return [&e](const std::vector<std::string>& a, Finder find, std::string& err) {
        if (!WantCount(a, 1, err)) return false;
        SceneObject* o = find ? find(a[0]) : nullptr;
        if (!o) return err = "no object \"" + a[0] + "\"", false;
        e.Raise(o);
        return true;
    };
}

const std::map<std::string, Raiser>& Table() {
    using E = EventManager;
    static const std::map<std::string, Raiser> t = {
        {"VehicleChangeEvent", Int(E::VehicleChangeEvent)},
        {"SwitchVehicleControlsEvent", Obj(E::SwitchVehicleControlsEvent)},
        {"ToolSelectEvent", Int(E::ToolSelectEvent)},
        {"MiniMapTargetEvent", Obj(E::MiniMapTargetEvent)},
        {"SwitchToolControlsEvent", Bool(E::SwitchToolControlsEvent)},
        {"ObjectiveDialogeEvent",
         [](const std::vector<std::string>& a, Finder, std::string& err) {
             bool show;
             if (!WantCount(a, 2, err)) return false;
             if (!ParseBool(a[0], show)) return err = "wants true or false first, got \"" + a[0] + "\"", false;
             E::ObjectiveDialogeEvent.Raise(show, a[1]);
             return true;
         }},
        {"HowToplayDialogeEvent", Bool(E::HowToplayDialogeEvent)},
        {"ShowHelpScreenEvent", Bool(E::ShowHelpScreenEvent)},
        {"SwitchSteerControlEvent",
         [](const std::vector<std::string>& a, Finder, std::string& err) {
             if (!WantCount(a, 1, err)) return false;
             int v = 0;
             if (a[0] == "SteeringWheel") v = 1;
             else if (a[0] == "SteeringButton") v = 2;
             else if (a[0] == "SteeringTilt") v = 3;
             else if (!ParseInt(a[0], v) || v < 1 || v > 3)
                 return err = "wants SteeringWheel, SteeringButton, SteeringTilt or 1 to 3, got \"" + a[0] + "\"", false;
             E::SwitchSteerControlEvent.Raise(static_cast<eSteerControlType>(v));
             return true;
         }},
        {"GamePauseEvent", Bool(E::GamePauseEvent)},
        {"ClickSoundEvent", None(E::ClickSoundEvent)},
        {"GameCompleteEvent", None(E::GameCompleteEvent)},
        {"GameFailEvent", None(E::GameFailEvent)},
        {"RescueEvent", Bool(E::RescueEvent)},
        {"ReviveEvent", None(E::ReviveEvent)},
        {"ReviveEvent2", None(E::ReviveEvent2)},
        {"RateUSEvent", None(E::RateUSEvent)},
        {"RateUSLikeitEvent", None(E::RateUSLikeitEvent)},
        {"RateUSNotNowEvent", None(E::RateUSNotNowEvent)},
        {"fillUpDumperSandEvent", None(E::fillUpDumperSandEvent)},
        {"DumperUpperColliderEvent", Bool(E::DumperUpperColliderEvent)},
        {"DumperSandScaleEvent", None(E::DumperSandScaleEvent)},
        {"DumperStonesEvent", Bool(E::DumperStonesEvent)},
    };
    return t;
}
}  // namespace

bool EventManager::RaiseByName(const std::string& name, const std::vector<std::string>& args, Finder findObject,
                               std::string& error) {
    auto it = Table().find(name);
    if (it == Table().end()) {
        error = "no hub event named " + name;
        return false;
    }
    if (!it->second(args, findObject, error)) {
        error = name + " " + error;
        return false;
    }
    return true;
}

std::vector<std::string> EventManager::EventNames() {
    std::vector<std::string> out;
    for (auto& [n, r] : Table()) out.push_back(n);
    return out;
}

size_t EventManager::TotalHandlers() {
    using E = EventManager;
    return E::VehicleChangeEvent.Count() + E::SwitchVehicleControlsEvent.Count() + E::ToolSelectEvent.Count() +
           E::MiniMapTargetEvent.Count() + E::SwitchToolControlsEvent.Count() + E::ObjectiveDialogeEvent.Count() +
           E::HowToplayDialogeEvent.Count() + E::ShowHelpScreenEvent.Count() + E::SwitchSteerControlEvent.Count() +
           E::GamePauseEvent.Count() + E::ClickSoundEvent.Count() + E::GameCompleteEvent.Count() +
           E::GameFailEvent.Count() + E::RescueEvent.Count() + E::ReviveEvent.Count() + E::ReviveEvent2.Count() +
           E::RateUSEvent.Count() + E::RateUSLikeitEvent.Count() + E::RateUSNotNowEvent.Count() +
           E::fillUpDumperSandEvent.Count() + E::DumperUpperColliderEvent.Count() +
           E::DumperSandScaleEvent.Count() + E::DumperStonesEvent.Count();
}

}  // namespace pg
