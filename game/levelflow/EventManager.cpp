/*
 * Lets a script raise hub events by name with payloads given as words. PrepareRaise looks the name
 * up in Table, whose Preparer checks the word count, converts the words and yields a closure;
 * running that closure raises the event. Bad names and bad words are thus reported before anything
 * is raised, while scene objects are looked up only when the closure runs.
 */
#include "game/levelflow/EventManager.h"

#include <charconv>
#include <functional>
#include <map>

namespace pg {
namespace {

using Finder = EventManager::Finder;
using Raise = EventManager::PreparedRaise;
// Converts the payload words; on success `raise` raises the event with the converted values.
using Preparer = std::function<bool(const std::vector<std::string>&, Raise& raise, std::string&)>;

// The whole word must be a decimal int: "-3" passes, while "12a", "+5", an empty word and a number
// too large for int are refused. `out` may be written even on failure ("12a" leaves 12), so use it
// only after true.
bool ParseInt(const std::string& s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}
bool ParseBool(const std::string& s, bool& out) {
    // Only these exact lower-case words pass; "True" and "1" do not. The comma assigns `out` and
    // then yields the return value.
    if (s == "true") return out = true, true;
    if (s == "false") return out = false, true;
    return false;
}

// Must run before a word is read, since the converters index the vector without a bounds check.
// The message starts with a verb because PrepareRaise puts the event name in front:
// "ToolSelectEvent takes 1 argument, got 0".
bool WantCount(const std::vector<std::string>& a, size_t n, std::string& err) {
    if (a.size() == n) return true;
    err = "takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s") + ", got " + std::to_string(a.size());
    return false;
}

// Raises `e` with `v` whatever finder it is given.
template <typename... A>
Raise With(const Event<A...>& e, A... v) {
    // The event is captured by reference, which holds because the hub's events are static; the
    // values are copied, since the words they came from may be gone by then.
    return [&e, v...](Finder, std::string&) {
        e.Raise(v...);
        return true;
    };
}

Preparer None(const Event<>& e) {
    return [&e](const std::vector<std::string>& a, Raise& raise, std::string& err) {
        if (!WantCount(a, 0, err)) return false;
        raise = With(e);
        return true;
    };
}
Preparer Int(const Event<int>& e) {
    return [&e](const std::vector<std::string>& a, Raise& raise, std::string& err) {
        int v;
        if (!WantCount(a, 1, err)) return false;
        if (!ParseInt(a[0], v)) return err = "wants an int, got \"" + a[0] + "\"", false;
        raise = With(e, v);
        return true;
    };
}
Preparer Bool(const Event<bool>& e) {
    return [&e](const std::vector<std::string>& a, Raise& raise, std::string& err) {
        bool v;
        if (!WantCount(a, 1, err)) return false;
        if (!ParseBool(a[0], v)) return err = "wants true or false, got \"" + a[0] + "\"", false;
        raise = With(e, v);
        return true;
    };
}
// The object lives in the running scene, so it is looked up when the event is raised.
Preparer Obj(const Event<SceneObject*>& e) {
    return [&e](const std::vector<std::string>& a, Raise& raise, std::string& err) {
        if (!WantCount(a, 1, err)) return false;
        // Unlike the closures from With, this one can still fail when run: no finder or no such
        // object sets `error` and raises nothing. That message gets no event name in front, as
        // PrepareRaise has already returned.
        raise = [&e, name = a[0]](Finder find, std::string& error) {
            SceneObject* o = find ? find(name) : nullptr;
            if (!o) return error = "no object \"" + name + "\"", false;
            e.Raise(o);
            return true;
        };
        return true;
    };
}

const std::map<std::string, Preparer>& Table() {
    using E = EventManager;
    // Built once, on the first call. A new event needs a row here to be raisable by name, and a
    // term in TotalHandlers.
    static const std::map<std::string, Preparer> t = {
        {"VehicleChangeEvent", Int(E::VehicleChangeEvent)},
        {"SwitchVehicleControlsEvent", Obj(E::SwitchVehicleControlsEvent)},
        {"ToolSelectEvent", Int(E::ToolSelectEvent)},
        {"MiniMapTargetEvent", Obj(E::MiniMapTargetEvent)},
        {"SwitchToolControlsEvent", Bool(E::SwitchToolControlsEvent)},
        {"ObjectiveDialogeEvent",
         [](const std::vector<std::string>& a, Raise& raise, std::string& err) {
             bool show;
             if (!WantCount(a, 2, err)) return false;
             if (!ParseBool(a[0], show)) return err = "wants true or false first, got \"" + a[0] + "\"", false;
             // The text is passed on unchecked and must be one element of the vector, spaces
             // included.
             raise = With(E::ObjectiveDialogeEvent, show, a[1]);
             return true;
         }},
        {"HowToplayDialogeEvent", Bool(E::HowToplayDialogeEvent)},
        {"ShowHelpScreenEvent", Bool(E::ShowHelpScreenEvent)},
        {"SwitchSteerControlEvent",
         [](const std::vector<std::string>& a, Raise& raise, std::string& err) {
             if (!WantCount(a, 1, err)) return false;
             // Names and numbers lead to the same value: "SteeringButton" and "2" both give 2,
             // while "4" is refused. The range test matters because the static_cast would take any
             // int.
             int v = 0;
             if (a[0] == "SteeringWheel") v = 1;
             else if (a[0] == "SteeringButton") v = 2;
             else if (a[0] == "SteeringTilt") v = 3;
             else if (!ParseInt(a[0], v) || v < 1 || v > 3)
                 return err = "wants SteeringWheel, SteeringButton, SteeringTilt or 1 to 3, got \"" + a[0] + "\"", false;
             raise = With(E::SwitchSteerControlEvent, static_cast<eSteerControlType>(v));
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

// On success `error` is left as it was, so callers must test the result and not the text.
std::optional<EventManager::PreparedRaise> EventManager::PrepareRaise(const std::string& name,
                                                                      const std::vector<std::string>& args,
                                                                      std::string& error) {
    auto it = Table().find(name);
    if (it == Table().end()) {
        error = "no hub event named " + name;
        return std::nullopt;
    }
    PreparedRaise raise;
    if (!it->second(args, raise, error)) {
        error = name + " " + error;
        return std::nullopt;
    }
    return raise;
}

size_t EventManager::TotalHandlers() {
    using E = EventManager;
    // Count is the list length, so a handler subscribed twice counts twice and one whose component
    // is gone still counts. An event missing from this hand-written sum would go unnoticed.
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
