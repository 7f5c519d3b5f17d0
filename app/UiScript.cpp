// Script commands that work the interface through the real event system, like a player's mouse.
#include <cmath>
#include <sstream>

#include "app/UiScript.h"

#include "app/ScriptDriver.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Screen.h"
#include "game/hud/UIManager.h"

namespace pg {
namespace {

// Cuts a path at each '/': "A/B" gives {"A", "B"} and a plain name gives itself. An empty string
// gives no parts at all, which callers must check before they use back(). A leading or doubled
// slash leaves an empty part, while a trailing one adds nothing.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::stringstream ss(path);
    std::string p;
    while (std::getline(ss, p, '/')) parts.push_back(p);
    return parts;
}

// Whether the earlier parts of a path name ancestors of `o`, in order from the top.
bool AncestorsMatch(SceneObject* o, const std::vector<std::string>& parts) {
    // Starts at the part just before the last, since the caller has already compared the last one
    // with the object itself. The cast comes before the subtraction so that a single name gives
    // -1, which skips the loop and matches, instead of wrapping round as an unsigned size would.
    int want = static_cast<int>(parts.size()) - 2;
    // Climbs from the parent upwards and moves to the next wanted name only on a match, so levels
    // may be left out. For an object at A/B/C and the path "A/C", B is passed over, A matches,
    // want drops to -1 and the result is true.
    for (Transform* t = o->transform.Parent(); t && want >= 0; t = t->Parent())
        if (t->Owner().Name() == parts[static_cast<size_t>(want)]) --want;
    return want < 0;
}

// A control by name, by a path from a root, or by a shortened path ("PauseDialoge/GameRestart").
// Among several objects of that name the one active in the hierarchy counts; two active ones
// are ambiguous.
SceneObject* FindControl(const std::string& name, std::string& error) {
    // An exact root name or path wins outright, even when that object is inactive and an active
    // one of the same name sits elsewhere. Child indices work only through this call, because the
    // search below compares names alone.
    if (SceneObject* o = ScriptDriver::ResolvePath(name)) return o;
    auto parts = SplitPath(name);
    if (parts.empty()) {
        error = "no object " + name;
        return nullptr;
    }
    std::vector<SceneObject*> found, active;
    for (Scene* s : Engine::Get().LoadedScenes()) {
        std::vector<SceneObject*> all;
        s->CollectObjects(all);
        // Objects waiting to be destroyed are passed over, or a dying copy could make the name
        // ambiguous or be returned in place of its replacement.
        for (SceneObject* o : all)
            if (!o->IsMarkedForDestroy() && o->Name() == parts.back() && AncestorsMatch(o, parts)) {
                found.push_back(o);
                if (o->ActiveInHierarchy()) active.push_back(o);
            }
    }
    if (active.size() > 1) {
        error = std::to_string(active.size()) + " active objects are named " + name + "; give a path";
        return nullptr;
    }
    if (active.size() == 1) return active[0];
    // With no active match the first inactive one is returned, however many there are. Aim then
    // reports it as not active, while "expect text" can still read it.
    if (!found.empty()) return found[0];
    error = "no object " + name;
    return nullptr;
}

// Prints the point in the interface's own coordinates, where y grows upwards, so it differs from
// the y in the "buttons" dump, which is counted from the top.
std::string Where(Vec2 p) {
    std::ostringstream s;
    s << "(" << std::lround(p.x) << ", " << std::lround(p.y) << ")";
    return s.str();
}

// The screen point a pointer command aims at, after checking that a press there reaches the control.
std::string Aim(const std::string& name, bool checkCover, SceneObject*& control, Vec2& point) {
    // This return comes before control is assigned, and callers pass it in uninitialised. Neither
    // control nor point may be read unless the result is "".
    if (!EventSystem::Current()) return "no interface event system is running";
    std::string error;
    control = FindControl(name, error);
    if (!control) return error;
    if (!control->ActiveInHierarchy()) return name + " is not active";
    auto* rect = control->GetComponent<RectTransform>();
    if (!rect) return name + " is not an interface object";
    point = rect->ScreenCenter();
    // Has to come before any use of the point: rounding a value that is not finite in Where gives
    // no meaningful number.
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return name + " has no place on the screen";
    if (!checkCover) return "";
    EventSystem::Hit hit = EventSystem::Raycast(point);
    // The handler is compared, not the object hit, so a press that lands on a label inside a
    // button still counts when the button is what handles it.
    if (hit.handler == control) return "";
    if (!hit.object) return name + " is not visible at " + Where(point);
    // Something belonging to the control was hit but nothing there handles the pointer. This is
    // told apart from being covered so that the message does not blame the control's own child.
    if (!hit.handler && hit.object->transform.IsChildOf(control->transform))
        return name + " does not react to the pointer";
    SceneObject* over = hit.handler ? hit.handler : hit.object;
    return name + " is covered by " + over->Name() + " at " + Where(point);
}

// Checks only the number of words. For the "expect" verbs the kind is not among the words counted
// here, although it is args[0] when the command runs, so "expect text" asks for 2 and then reads
// args[1] and args[2].
std::string NeedName(const std::vector<std::string>& a, const char* usage, size_t count = 1) {
    return a.size() == count ? "" : std::string("usage: ") + usage;
}

// A press and release at the point, as a mouse click.
void ClickAt(ScriptDriver& d, Vec2 p) {
    // The button is held for one frame and let go in the next, so the game runs once in each
    // state. The pointer stays at the point afterwards.
    InputFeed::SetMousePosition(p);
    InputFeed::SetMouseButton(0, true);
    d.StepFrames(1);
    InputFeed::SetMouseButton(0, false);
    d.StepFrames(1);
}

// Walks from the object up through its parents, comparing whole names. A null object gives false.
bool IsOrUnder(const SceneObject* o, const std::string& name) {
    for (const Transform* t = o ? &o->transform : nullptr; t; t = t->Parent())
        if (t->Owner().Name() == name) return true;
    return false;
}

// expect covered NAME [BY]: a click on the control is taken by something drawn over it (by an
// object named BY or one under it, when given). The click is made, so whatever covers it hears it.
std::string ExpectCovered(ScriptDriver& d, const std::vector<std::string>& args) {
    const std::string& name = args[1];
    SceneObject* control;
    Vec2 p;
    // Aim is told not to check for cover, because being covered is the success case here and it
    // would report that as an error.
    if (auto e = Aim(name, false, control, p); !e.empty()) return e;
    EventSystem::Hit hit = EventSystem::Raycast(p);
    // The same two cases Aim tells apart, a press that reaches the control and one that hits only
    // an unresponsive part of it, both mean that nothing else is on top.
    if (hit.handler == control || (!hit.handler && hit.object && hit.object->transform.IsChildOf(control->transform)))
        return name + " is not covered at " + Where(p);
    if (!hit.object) return "nothing is drawn at " + name + "'s place " + Where(p);
    // args holds "covered", NAME and perhaps BY, so three entries mean BY was given. The walk
    // starts at the object actually hit, so naming a dialog matches when its background or a label
    // inside it is in the way.
    if (args.size() == 3 && !IsOrUnder(hit.object, args[2]))
        return name + " is covered by " + hit.object->Name() + ", not by " + args[2];
    // Comes after all the checks, so a failed expectation sends no click into the game.
    ClickAt(d, p);
    return "";
}

}  // namespace

// Has to be called before a script using these verbs is parsed, since the first function of each
// command checks the words at that time. The second runs later, and can index args freely because
// the count has already been checked.
void RegisterUiScript() {
    ScriptDriver::AddCommand(
        "click", {[](const std::vector<std::string>& a) { return NeedName(a, "click NAME"); },
                  [](ScriptDriver& d, const ScriptCommand& c) -> std::string {
                      SceneObject* control;
                      Vec2 p;
                      if (auto e = Aim(c.args[0], true, control, p); !e.empty()) return e;
                      ClickAt(d, p);
                      return "";
                  }});
    ScriptDriver::AddCommand(
        "expect covered",
        {[](const std::vector<std::string>& a) -> std::string {
             return a.size() == 1 || a.size() == 2 ? "" : "usage: expect covered NAME [BY]";
         },
         [](ScriptDriver& d, const ScriptCommand& c) { return ExpectCovered(d, c.args); }});
    ScriptDriver::AddCommand(
        "press", {[](const std::vector<std::string>& a) { return NeedName(a, "press NAME"); },
                  [](ScriptDriver& d, const ScriptCommand& c) -> std::string {
                      SceneObject* control;
                      Vec2 p;
                      if (auto e = Aim(c.args[0], true, control, p); !e.empty()) return e;
                      // The button stays down between commands, so a second press would bring no
                      // change from up to down and the control would not see a new press.
                      if (Input::GetMouseButton(0)) return "the pointer is already pressed; release it first";
                      InputFeed::SetMousePosition(p);
                      InputFeed::SetMouseButton(0, true);
                      d.StepFrames(1);
                      return "";
                  }});
    ScriptDriver::AddCommand(
        "release", {[](const std::vector<std::string>& a) { return NeedName(a, "release NAME"); },
                    [](ScriptDriver& d, const ScriptCommand& c) -> std::string {
                        SceneObject* control;
                        Vec2 p;
                        // A release goes to whatever took the press, so a dialog that came up over
                        // the control since does not stop it.
                        if (auto e = Aim(c.args[0], false, control, p); !e.empty()) return e;
                        EventSystem* es = EventSystem::Current();
                        // The control named must be the one holding the press; releasing over
                        // another is an error and leaves the button down. The event system pointer
                        // needs no check, since Aim succeeds only when there is one.
                        if (!es->IsHeld(control)) return c.args[0] + " is not being pressed";
                        // The point was worked out afresh by Aim, so the release lands on the
                        // control's present centre even if it has moved since the press.
                        InputFeed::SetMousePosition(p);
                        InputFeed::SetMouseButton(0, false);
                        d.StepFrames(1);
                        return "";
                    }});
    ScriptDriver::AddCommand(
        "drag",
        {[](const std::vector<std::string>& a) -> std::string {
             if (a.size() != 3) return "usage: drag NAME DX DY";
             float v;
             // v is only scratch space: the values are dropped here and converted again when the
             // command runs.
             if (!ScriptDriver::ParseNumber(a[1], v) || !ScriptDriver::ParseNumber(a[2], v)) return "drag wants pixel offsets, got " + a[1] + " " + a[2];
             return "";
         },
         [](ScriptDriver& d, const ScriptCommand& c) -> std::string {
             SceneObject* control;
             Vec2 p;
             if (auto e = Aim(c.args[0], true, control, p); !e.empty()) return e;
             // The parse results can be ignored because the check has accepted the same words.
             // Offsets are in screen coordinates, so a positive DY drags upwards.
             float dx = 0, dy = 0;
             ScriptDriver::ParseNumber(c.args[1], dx);
             ScriptDriver::ParseNumber(c.args[2], dy);
             InputFeed::SetMousePosition(p);
             InputFeed::SetMouseButton(0, true);
             d.StepFrames(1);
             constexpr int kSteps = 10;
             // Spreads the movement over ten frames so that the control sees a drag rather than
             // one jump. With DX 50 the pointer goes to p.x + 5, + 10 and so on to + 50; the last
             // t is exactly 1, so it ends on the full offset. Each position is measured from the
             // starting point, even if the control follows the pointer.
             for (int i = 1; i <= kSteps; ++i) {
                 float t = static_cast<float>(i) / kSteps;
                 InputFeed::SetMousePosition({p.x + dx * t, p.y + dy * t});
                 d.StepFrames(1);
             }
             // Let go in a frame of its own, after the one that handled the final position.
             InputFeed::SetMouseButton(0, false);
             d.StepFrames(1);
             return "";
         }});
    ScriptDriver::AddCommand(
        "screen", {[](const std::vector<std::string>& a) -> std::string {
                       int w, h;
                       // The order matters: w and h have no starting value and are compared with 1
                       // only once both parses have succeeded.
                       if (a.size() != 2 || !ScriptDriver::ParseInt(a[0], w) || !ScriptDriver::ParseInt(a[1], h) || w < 1 || h < 1)
                           return "usage: screen WIDTH HEIGHT (whole pixels)";
                       return "";
                   },
                   [](ScriptDriver&, const ScriptCommand& c) -> std::string {
                       int w = 0, h = 0;
                       ScriptDriver::ParseInt(c.args[0], w);
                       ScriptDriver::ParseInt(c.args[1], h);
                       Screen::SetSize(w, h);
                       return "";
                   }});
    ScriptDriver::AddCommand(
        "expect text", {[](const std::vector<std::string>& a) { return NeedName(a, "expect text NAME \"TEXT\"", 2); },
                        [](ScriptDriver&, const ScriptCommand& c) -> std::string {
                            std::string error;
                            SceneObject* o = FindControl(c.args[1], error);
                            if (!o) return error;
                            // The object's own text comes first, and a child's is used only when
                            // it has none, so a button can be named directly to read its label.
                            // The object need not be active.
                            Text* t = o->GetComponent<Text>();
                            if (!t) t = o->GetComponentInChildren<Text>(true);
                            if (!t) return c.args[1] + " has no text";
                            // An exact comparison, so case and spaces count.
                            if (t->text == c.args[2]) return "";
                            return "wanted " + c.args[1] + " to read \"" + c.args[2] + "\", found \"" + t->text + "\"";
                        }});
    // expect apart PATH OTHER METRES: two objects' world positions lie at least this far apart.
    ScriptDriver::AddCommand(
        "expect apart",
        {[](const std::vector<std::string>& a) -> std::string {
             float m;
             if (a.size() != 3 || !ScriptDriver::ParseNumber(a[2], m)) return "usage: expect apart NAME OTHER METRES";
             return "";
         },
         [](ScriptDriver&, const ScriptCommand& c) -> std::string {
             // Both names go straight to ResolvePath, so the shortened paths that the interface
             // commands accept do not work here.
             SceneObject* a = ScriptDriver::ResolvePath(c.args[1]);
             SceneObject* b = ScriptDriver::ResolvePath(c.args[2]);
             if (!a) return "no object " + c.args[1];
             if (!b) return "no object " + c.args[2];
             float want = 0;
             ScriptDriver::ParseNumber(c.args[3], want);
             float d = Distance(a->transform.Position(), b->transform.Position());
             // The limit itself passes: objects 5 apart satisfy a wanted 5. A distance that is not
             // a number fails, since the comparison is then false.
             if (d >= want) return "";
             std::ostringstream s;
             s << c.args[1] << " and " << c.args[2] << " lie " << d << " m apart, wanted at least " << want;
             return s.str();
         }});
    // Every button's centre in window pixels from the top-left, where a mouse or a test driving
    // the window by real input events would click it.
    ScriptDriver::AddDumpSection("buttons", [](JsonWriter& j) {
        j.BeginArray();
        for (Scene* scene : Engine::Get().LoadedScenes()) {
            std::vector<Component*> comps;
            scene->CollectComponents(comps);
            for (Component* c : comps) {
                auto* b = dynamic_cast<Button*>(c);
                // Components that are not buttons leave b null and so r null, and one test below
                // drops them together with buttons that have no rectangle.
                RectTransform* r = b ? b->GetComponent<RectTransform>() : nullptr;
                if (!r || b->Owner().IsMarkedForDestroy()) continue;
                Vec2 p = r->ScreenCenter();
                j.BeginObject();
                j.Key("name").Value(b->Owner().Name());
                j.Key("path").Value(b->Owner().Path());
                // Inactive buttons are listed too, so a reader has to look at this before clicking
                // at the position.
                j.Key("active").Value(b->Owner().ActiveInHierarchy());
                j.Key("x").Value(static_cast<int>(std::lround(p.x)));
                // Screen points count y from the bottom and window pixels from the top, so y is
                // flipped: at height 720, a centre at y 100 is written as 620.
                j.Key("y").Value(static_cast<int>(std::lround(static_cast<float>(Screen::Height()) - p.y)));
                j.EndObject();
            }
        }
        j.EndArray();
    });
    ScriptDriver::AddDumpSection("panels", [](JsonWriter& j) {
        auto* m = dynamic_cast<UIManager*>(ScriptDriver::FindComponent(UIManager::kTypeName));
        // Without a UIManager in the loaded scenes the whole section is null, which a reader can
        // tell from an object with no panels.
        if (!m) {
            j.Null();
            return;
        }
        j.BeginObject();
        for (auto& [field, obj] : m->Referenced()) {
            j.Key(field);
            // The key is already written, so an unset reference still shows up under its field
            // name, with null as its value.
            if (!obj) {
                j.Null();
                continue;
            }
            j.BeginObject();
            // "shown" is the panel's own switch, while "visible" also needs its parents to be
            // active. A panel switched on under an inactive parent gives true and false.
            j.Key("shown").Value(obj->ActiveSelf());
            j.Key("visible").Value(obj->ActiveInHierarchy());
            j.EndObject();
        }
        j.EndObject();
    });
}

}  // namespace pg
