/*
 * Polls the keys once a frame and turns changes into button events, stick and wheel input, virtual
 * axis values or named operations. OnFrame reduces a row's keys to -1, 0 or 1 and compares that
 * with the value kept from the frame before: leaving 0 runs Begin, returning to 0 runs End, and a
 * direct swap of sign runs Update. Begin remembers the target it picked, so the release goes where
 * the press went even if other controls have appeared since. The state, axis ids and looked-up
 * controls are parallel lists indexed by row number in Table(), filled in OnEnable and OnStart.
 */
#include "game/hud/KeyboardHand.h"

#include <cctype>
#include <set>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Scene.h"
#include "engine/input/VirtualAxes.h"
#include "engine/ui/Binding.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Joystick.h"
#include "game/vehicle/SteeringWheelScript.h"

namespace pg {
namespace {

using A = KeyAction;

// These texts group the rows of the written key list. A key press is not tested against them, only
// against whether one of the row's targets can be reached.
constexpr std::string_view kDriving = "driving controls";
constexpr std::string_view kTools = "tool controls";
constexpr std::string_view kAnywhere = "anywhere";

KeyTarget Hold(std::string_view c) { return {A::Hold, c}; }
KeyTarget Click(std::string_view c) { return {A::Click, c}; }
KeyTarget Stick(KeyAction axis, std::string_view c) { return {axis, c}; }
// The left and right rows name the same wheel and differ in sign, which End also uses to tell
// whose turn is in force.
KeyTarget Wheel(float sign) { return {A::Wheel, "MainCanvas/VehicleControls/SteeringWheel", sign}; }
// With tilt steering no steering control is shown; the keys still steer, through the same
// operations the steering buttons call.
KeyTarget SteerCall(std::string_view press) {
    // RacePressed is only a gate here: it must be reachable but is not pressed. Both directions
    // share the release Turnreleased. This target has to stay last in its row, because Begin takes
    // the first reachable one and the gate says nothing about whether a wheel or steering button
    // is shown.
    return {A::Call, "MainCanvas/VehicleControls/RacePressed", 1, "GameController", press, "Turnreleased"};
}
// The release is left empty, so letting go of the key calls nothing and the door is toggled once
// per press.
KeyTarget Door(std::string_view shown) { return {A::Call, shown, 1, "ExcavatorScript", "ToggleDoor"}; }

}  // namespace

// Row numbers index the other per-row lists, so the table is built once and stays constant. Rows
// of one panel must stay together, because KeyListMarkdown starts a new table whenever the panel
// text changes. A key may stand in several rows: W drives and also pushes the excavator's right
// stick, and each row looks for its own target. An Axis or Listed action must be the row's first
// target, as OnEnable and OnFrame look only there.
const std::vector<KeyRow>& KeyboardHand::Table() {
    static const std::vector<KeyRow> table = {
        {kDriving, {Key::Up, Key::W}, {},
         {Hold("MainCanvas/VehicleControls/RacePressed"), Hold("MainCanvas/VehicleControls/ExcavatorForward")},
         "hold **GO** (the excavator: forward)"},
        {kDriving, {Key::Down, Key::S}, {},
         {Hold("MainCanvas/VehicleControls/ReversePressed"), Hold("MainCanvas/VehicleControls/ExcavatorBack")},
         "hold **R** (the excavator: back)"},
        {kDriving, {Key::Space}, {}, {Hold("MainCanvas/VehicleControls/BreakPressed")}, "hold **BRAKE**"},
        {kDriving, {Key::Left, Key::A}, {},
         {Wheel(-1), Hold("MainCanvas/VehicleControls/SteerButtons/LeftTurn"),
          Hold("MainCanvas/VehicleControls/ExcavatorLeft"), SteerCall("LeftTurn")},
         "steer left in every steering mode: turns the wheel or holds ◀ when shown (the excavator: "
         "turn left)"},
        {kDriving, {Key::Right, Key::D}, {},
         {Wheel(1), Hold("MainCanvas/VehicleControls/SteerButtons/RightTurn"),
          Hold("MainCanvas/VehicleControls/ExcavatorRight"), SteerCall("RightTurn")},
         "steer right, the same way (the excavator: turn right)"},

        {kTools, {Key::I}, {Key::K},
         {Stick(A::StickY, "MainCanvas/VehicleToolControls/DumperStick"),
          Stick(A::StickY, "MainCanvas/VehicleToolControls/ExcavatorStickLeft")},
         "the truck's stick (tips the body); the excavator's left stick up / down (big arm)"},
        {kTools, {Key::L}, {Key::J}, {Stick(A::StickX, "MainCanvas/VehicleToolControls/ExcavatorStickLeft")},
         "the excavator's left stick right / left (swings the arm)"},
        {kTools, {Key::W}, {Key::S}, {Stick(A::StickY, "MainCanvas/VehicleToolControls/ExcavatorStickRight")},
         "the excavator's right stick up / down (small arm)"},
        {kTools, {Key::D}, {Key::A}, {Stick(A::StickX, "MainCanvas/VehicleToolControls/ExcavatorStickRight")},
         "the excavator's right stick right / left (scoop)"},
        {kTools, {Key::Up}, {}, {Hold("MainCanvas/ExcavatorTools/DriveForward")}, "hold the forward drive arrow"},
        {kTools, {Key::Down}, {}, {Hold("MainCanvas/ExcavatorTools/DriveReverse")}, "hold the back drive arrow"},
        {kTools, {Key::Left}, {}, {Hold("MainCanvas/ExcavatorTools/LeftTurn")}, "hold the left drive arrow"},
        {kTools, {Key::Right}, {}, {Hold("MainCanvas/ExcavatorTools/RightTurn")}, "hold the right drive arrow"},
        {kTools, {Key::Tab}, {}, {Click("MainCanvas/ExcavatorTools/DriveTogle")}, "**DRIVE** (drive mode on or off)"},

        {kAnywhere, {Key::F}, {},
         {Door("MainCanvas/ExcavatorTools/DriveTogle"), Door("MainCanvas/VehicleControls/ExcavatorForward")},
         "the excavator's cab door, while its controls are shown"},
        {kAnywhere, {Key::Return}, {},
         {Click("MainCanvas/ObjectiveOk"), Click("MainCanvas/HelpScreenCross"),
          Click("MainCanvas/GameCompleteDialoge/NextLevel"), Click("MainCanvas/GameCompleteDialoge2/NextLevel")},
         "the shown dialog's **OK**, its close button, or **NEXT**"},
        {kAnywhere, {Key::Alpha1}, {}, {Click("MainCanvas/SwitchSteer1")}, "choose the steering wheel"},
        {kAnywhere, {Key::Alpha2}, {}, {Click("MainCanvas/SwitchSteer2")}, "choose the steering buttons"},
        {kAnywhere, {Key::Alpha3}, {}, {Click("MainCanvas/SwitchSteer3")}, "choose tilt steering"},
        {kAnywhere, {Key::T}, {}, {Click("MainCanvas/SwitchControls")}, "**TOOLS**: the tool or the driving controls"},
        {kAnywhere, {Key::Q}, {}, {Click("MainCanvas/ToggleAwd")}, "**AWD**, once per press"},
        {kAnywhere, {Key::E}, {}, {Click("MainCanvas/ToggleAbs")}, "**ABS**, once per press"},
        {kAnywhere, {Key::Escape}, {}, {Click("MainCanvas/GamePauseTrue"), Click("MainCanvas/GamePauseFalse")},
         "⏸ pause, and **RESUME**"},
        {kAnywhere, {Key::C}, {}, {Click("MainCanvas/ChangeCamera")}, "the camera button: follow or orbit view"},
        {kAnywhere, {Key::M}, {}, {Click("MainCanvas/zoom"), Click("MapCanvas/Cross")}, "the full map, and close it"},
        {kAnywhere, {Key::H}, {Key::G}, {{A::Axis, "Horizontal2"}}, "orbit the camera right / left (orbit view)"},
        {kAnywhere, {Key::Y}, {Key::B}, {{A::Axis, "Vertical2"}}, "orbit the camera up / down (orbit view)"},
        {kAnywhere, {Input::kTiltRightKey}, {Input::kTiltLeftKey}, {{A::Listed, ""}},
         "tilt the device right / left, for tilt steering"},
        {kAnywhere, {Key::F11}, {}, {{A::Listed, ""}}, "fullscreen on or off", "**F11** or **Alt+Enter**"},
    };
    return table;
}

std::string KeyboardHand::KeyLabel(Key key) {
    switch (key) {
        case Key::Up: return "↑";
        case Key::Down: return "↓";
        case Key::Left: return "←";
        case Key::Right: return "→";
        case Key::Space: return "Space";
        case Key::Escape: return "Esc";
        case Key::Tab: return "Tab";
        case Key::Return: return "Enter";
        default: break;
    }
    std::string name(Input::KeyName(key));
    // toupper is undefined for negative values other than EOF, and a plain char may be negative,
    // hence the cast to unsigned char.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

namespace {
// The separator depends on whether anything has been written yet, so Up and W give "↑ or W" with
// each name in bold, and an empty list gives an empty string.
std::string Keys(const std::vector<Key>& keys) {
    std::string out;
    for (Key k : keys) out += (out.empty() ? "**" : " or **") + KeyboardHand::KeyLabel(k) + "**";
    return out;
}
}  // namespace

std::string KeyboardHand::KeyListMarkdown() {
    std::ostringstream md;
    std::string_view panel;
    for (const KeyRow& row : Table()) {
        // The panel starts out empty, so the first row opens a table too. The blank line goes only
        // between tables, where it ends the one before.
        if (row.panel != panel) {
            if (!panel.empty()) md << "\n";
            panel = row.panel;
            md << (panel == kAnywhere ? std::string("In play, anywhere:") : "With the " + std::string(panel) + " shown:")
               << "\n\n| Keys | Do |\n|---|---|\n";
        }
        std::string keys = row.keysText.empty() ? Keys(row.keys) : std::string(row.keysText);
        if (!row.opposite.empty()) keys += " / " + Keys(row.opposite);
        md << "| " << keys << " | " << row.does << " |\n";
    }
    return md.str();
}

namespace {

// Searches depth first: a child's whole subtree is tried before its next sibling, so with
// duplicate names the first in that order wins. Null when nothing matches.
SceneObject* Below(SceneObject* from, std::string_view name) {
    for (Transform* child : from->transform.Children()) {
        SceneObject* o = &child->Owner();
        if (o->Name() == name) return o;
        if (SceneObject* deeper = Below(o, name)) return deeper;
    }
    return nullptr;
}

// Finds the object for a table path: the first part must be a scene root, the later parts may lie
// at any depth below the one before. Null as soon as one part is not found.
SceneObject* Resolve(std::string_view path) {
    std::vector<std::string_view> parts;
    // The loop also runs when start equals the length, so an empty path still gives one empty part
    // and parts[0] exists. After the last part, start is one past the length and the loop ends.
    for (size_t start = 0; start <= path.size();) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    SceneObject* at = nullptr;
    // The search does not stop at a match, so if several loaded scenes have a root of this name
    // the last one counts. Roots about to be destroyed are passed over, as a reference to one
    // would soon be useless.
    for (Scene* s : Engine::Get().LoadedScenes())
        for (SceneObject* root : s->Roots())
            if (root->Name() == parts[0] && !root->IsMarkedForDestroy()) at = root;
    // Each step commits to the first match and does not go back to try another branch if a later
    // part is missing below it.
    for (size_t i = 1; at && i < parts.size(); ++i) at = Below(at, parts[i]);
    return at;
}

// Shown, and a pointer pressing its centre would reach it.
bool Reachable(SceneObject* control) {
    if (!control || !control->ActiveInHierarchy()) return false;
    // Without an event system there is nothing to cast a ray with, so being active is enough.
    if (!EventSystem::Current()) return true;
    auto* rect = control->GetComponent<RectTransform>();
    // The hit must resolve to this very control; a dialog lying over its centre gives another
    // handler, and the key then passes on to the row's next target.
    return rect && EventSystem::Raycast(rect->ScreenCenter()).handler == control;
}

// Hands the event straight to the Button, with position and press position both at the centre, so
// it reads as a press that did not move. An object without a Button ignores it.
void SendToButton(SceneObject* control, PointerEventType type) {
    if (auto* b = control->GetComponent<Button>()) {
        PointerEventData data;
        data.pressed = control;
        if (auto* rect = control->GetComponent<RectTransform>()) data.position = data.pressPosition = rect->ScreenCenter();
        b->OnPointer(type, data);
    }
}

// Runs an operation by type and name, with no particular object given. An empty name means this
// half of the press has nothing to do.
void Call(const KeyTarget& t, std::string_view op) {
    if (op.empty()) return;
    UiBinding{nullptr, std::string(t.type), std::string(op), {}, true}.Invoke();
}

}  // namespace

void KeyboardHand::OnEnable() {
    // Keys reach the tools' axes only through the shown sticks below, never as the engine's own
    // axes behind a hidden stick.
    VirtualAxes::SetEngineFallback(false);
    axisIds_.assign(Table().size(), -1);
    // Stored values start again at 0, so a key already held down when this is enabled counts as a
    // new press.
    state_.assign(Table().size(), RowState{});
    for (size_t r = 0; r < Table().size(); ++r)
        if (Table()[r].targets.front().action == A::Axis)
            axisIds_[r] = VirtualAxes::Register(std::string(Table()[r].targets.front().control));
}

void KeyboardHand::OnDisable() {
    state_.clear();
    // Rows without an axis still hold the -1 from OnEnable and have nothing to give back.
    for (int id : axisIds_)
        if (id >= 0) VirtualAxes::Unregister(id);
    axisIds_.clear();
    VirtualAxes::SetEngineFallback(true);
}

// Every control and operation the table names is looked up once, when the interface is built.
void KeyboardHand::OnStart() {
    // One entry is added per target, even a null one for Axis and Listed, so that a target's index
    // in the table is also its index here.
    controls_.assign(Table().size(), {});
    // A set, so a control that several rows name, such as RacePressed, is reported once.
    std::set<std::string> missing;
    for (size_t r = 0; r < Table().size(); ++r)
        for (const KeyTarget& t : Table()[r].targets) {
            bool named = t.action != A::Axis && t.action != A::Listed;
            SceneObject* o = named ? Resolve(t.control) : nullptr;
            if (named && !o) missing.insert(std::string(t.control));
            if (t.action == A::Call)
                for (std::string_view op : {t.press, t.release})
                    if (!op.empty() && !OperationRegistry::Find(std::string(t.type), std::string(op)))
                        missing.insert(std::string(t.type) + "." + std::string(op));
            controls_[r].emplace_back(o);
        }
    for (const std::string& m : missing) Log::Warn("keyboard: no " + m + " for its keys");
}

// Gives null rather than failing for a target of -1, for a row outside the list, and before
// OnStart has filled it.
SceneObject* KeyboardHand::Control(size_t row, int target) const {
    if (row >= controls_.size() || target < 0 || static_cast<size_t>(target) >= controls_[row].size()) return nullptr;
    return controls_[row][static_cast<size_t>(target)].Get();
}

void KeyboardHand::OnFrame() {
    auto any = [](const std::vector<Key>& keys) {
        for (Key k : keys)
            if (Input::GetKey(k)) return true;
        return false;
    };
    for (size_t r = 0; r < Table().size(); ++r) {
        const KeyRow& row = Table()[r];
        if (row.targets.front().action == A::Listed) continue;
        float value = (any(row.keys) ? 1.0f : 0.0f) - (any(row.opposite) ? 1.0f : 0.0f);
        float was = state_[r].value;
        // Only changes go further, so a held key sends one press and not one per frame.
        if (value == was) continue;
        if (was == 0)
            Begin(r, value);
        else if (value == 0)
            End(r);
        else
            Update(r, value);
        // Stored even if Begin found no target. A key pressed while a dialog covers its control
        // therefore does nothing when the dialog closes; it must be let go and pressed again.
        state_[r].value = value;
    }
}

void KeyboardHand::Begin(size_t r, float value) {
    const KeyRow& row = Table()[r];
    RowState& st = state_[r];
    st.target = -1;
    for (size_t i = 0; i < row.targets.size(); ++i) {
        const KeyTarget& t = row.targets[i];
        // An axis has no control to be shown or covered, so it is accepted at once.
        if (t.action == A::Axis || Reachable(Control(r, static_cast<int>(i)))) {
            st.target = static_cast<int>(i);
            break;
        }
    }
    if (st.target < 0) return;
    const KeyTarget& t = row.targets[static_cast<size_t>(st.target)];
    SceneObject* c = Control(r, st.target);
    switch (t.action) {
        case A::Hold: SendToButton(c, PointerEventType::PointerDown); break;
        case A::Click: SendToButton(c, PointerEventType::PointerClick); break;
        case A::Wheel:
            if (auto* w = c->GetComponent<SteeringWheelScript>()) w->SetKeyTurn(t.sign);
            break;
        case A::Call: Call(t, t.press); break;
        // Sticks and axes have no separate press; their first value is sent the same way as later
        // ones.
        default: Update(r, value); break;
    }
}

// Sends the value to a stick or axis. It uses the target chosen in Begin, so it does nothing for a
// press that found none.
void KeyboardHand::Update(size_t r, float value) {
    const RowState& st = state_[r];
    if (st.target < 0) return;
    const KeyTarget& t = Table()[r].targets[static_cast<size_t>(st.target)];
    if (t.action == A::Axis) {
        VirtualAxes::SetValue(axisIds_[r], value);
    } else if (t.action == A::StickX || t.action == A::StickY) {
        if (SceneObject* c = Control(r, st.target))
            if (auto* j = c->GetComponent<Joystick>()) j->SetKeyAxis(t.action == A::StickX ? 0 : 1, value);
    }
}

// Undoes what Begin started, without asking again whether the control is reachable: one hidden or
// covered during the press still gets its release.
void KeyboardHand::End(size_t r) {
    RowState& st = state_[r];
    if (st.target < 0) return;
    const KeyTarget& t = Table()[r].targets[static_cast<size_t>(st.target)];
    SceneObject* c = Control(r, st.target);
    switch (t.action) {
        case A::Hold:
            if (c) SendToButton(c, PointerEventType::PointerUp);
            break;
        case A::Wheel:
            // The turn is cleared only if it is still this row's. With Left held and then Right
            // pressed, the wheel's turn is 1; letting go of Left compares 1 with -1 and leaves the
            // right turn alone.
            if (auto* w = c ? c->GetComponent<SteeringWheelScript>() : nullptr; w && w->KeyTurn() == t.sign)
                w->SetKeyTurn(0);
            break;
        // Needs no control, so the release operation is called even if the gate has since gone.
        case A::Call: Call(t, t.release); break;
        case A::Click: break;
        // Centres the stick or axis. This must come before the target is reset below, because
        // Update returns early on -1.
        default: Update(r, 0); break;
    }
    st.target = -1;
}

}  // namespace pg
