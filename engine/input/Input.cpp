/*
 * Turns raw device events into per-frame input that stays the same for the whole frame.
 * InputFeed's setters write only the fed side of the state: queued button edges, latest positions,
 * summed scroll, contacts. InputFeed::BeginFrame moves that to the shown side, buttons and scroll
 * first because the axes are computed from them, and Input's queries read only the shown side. All
 * of it sits in a module owned by the current engine, so the static calls need one.
 */
#include "engine/input/Input.h"

#include <array>
#include <cmath>
#include <set>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace pg {
namespace {

// Count closes the enum, so this is the number of keys and sizes both the name table and the
// button array. Names are matched to keys by position: a new Key needs its name at the same index
// in kKeyNames, or the names after it map to the wrong keys.
constexpr int kKeyCount = static_cast<int>(Key::Count);

// clang-format off
constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
    "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "left", "right", "up", "down",
    "space", "return", "escape", "tab", "backspace",
    "left shift", "right shift", "left ctrl", "right ctrl",
    "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12",
    "keypad 0", "keypad 1", "keypad 2", "keypad 3", "keypad 4",
    "keypad 5", "keypad 6", "keypad 7", "keypad 8", "keypad 9",
};
// clang-format on

// Edges fed but not yet shown. Past this many, a new edge cancels the last queued one instead:
// the final state stays right and only taps nobody could see are merged.
constexpr int kMaxPendingEdges = 16;

// Replays fed edges one per frame. An odd pendingEdges means held still differs from fedDown, an
// even one that they agree, so a count is enough and the direction of each edge need not be
// stored.
struct Button {
    bool held = false, down = false, up = false;  // this frame
    bool fedDown = false;                         // latest fed state
    int pendingEdges = 0;

    void Feed(bool d) {
        if (d == fedDown) return;
        fedDown = d;
        // Both branches flip the parity of the count. With 16 edges queued, one more leaves 15,
        // and the replay still ends on the fed state.
        if (pendingEdges < kMaxPendingEdges)
            ++pendingEdges;
        else
            --pendingEdges;
    }
    // Shows at most one queued edge. A press and release fed between two frames leaves 2 pending:
    // the first latch gives held and down, the second gives up, and the third clears up.
    void Latch() {
        down = up = false;
        if (pendingEdges == 0) return;
        --pendingEdges;
        held = !held;
        (held ? down : up) = true;
    }
};

// Fills unused slots in the axis table. Its index is one past the last button, so it must be
// skipped before indexing the keys.
constexpr Key kNoKey = Key::Count;

struct AxisDef {
    std::string_view name;
    std::array<Key, 2> negative;
    std::array<Key, 2> positive;
    bool scroll = false;
};

// The position here is also the index into State::axes, which is sized from this table. Either key
// of a pair drives its side.
const std::array<AxisDef, 7> kAxes = {{
    {"Horizontal", {Key::A, Key::Left}, {Key::D, Key::Right}},
    {"Vertical", {Key::S, Key::Down}, {Key::W, Key::Up}},
    {"Horizontal1", {Key::J, kNoKey}, {Key::L, kNoKey}},
    {"Vertical1", {Key::K, kNoKey}, {Key::I, kNoKey}},
    {"Horizontal2", {Key::F, kNoKey}, {Key::H, kNoKey}},
    {"Vertical2", {Key::G, kNoKey}, {Key::T, kNoKey}},
    {"Mouse ScrollWheel", {kNoKey, kNoKey}, {kNoKey, kNoKey}, true},
}};

struct AxisState {
    float value = 0.0f;
    float raw = 0.0f;
};

// A finger from touch-down to lift. Kept until its end has been shown.
struct Contact {
    int fingerId = 0;
    Vec2 downPosition;
    Vec2 fedPosition;
    Vec2 shownPosition;
    bool lifted = false;
    bool canceled = false;
    bool shown = false;
    bool endShown = false;
};

// The fed members may change at any moment; their counterparts without the prefix change only in
// BeginFrame or Reset. Contacts are the feeding side of touches, which is rebuilt each frame.
struct State {
    std::array<Button, kKeyCount> keys;
    std::array<Button, Input::kMouseButtons> mouseButtons;
    Vec2 fedMouse, mouse;
    Vec2 fedScroll, scroll;
    Vec3 fedAcceleration{0, 0, -1}, acceleration{0, 0, -1};
    std::vector<Contact> contacts;
    std::vector<Touch> touches;
    std::array<AxisState, kAxes.size()> axes;
    bool tiltLeft = false, tiltRight = false;
    std::set<std::string> warned;
};

// The current engine's input; it latches at the start of each of its frames.
struct InputModule : EngineModule {
    State state;
    // Unscaled time keeps the axes moving while the game stands still at time scale 0.
    void BeginFrame() override { InputFeed::BeginFrame(Time::UnscaledDeltaTime()); }
};

State& S() { return Engine::Get().Own<InputModule>().state; }

// The first argument identifies the problem and the second is the text, so the text may vary while
// the problem is logged once. The set is part of the state, so Reset lets a warning appear again.
void WarnOnce(const std::string& what, const std::string& line) {
    if (S().warned.insert(what).second) Log::Warn(line);
}

void WarnNonFinite(const char* kind) {
    WarnOnce(std::string("nonfinite:") + kind,
             std::string("input: dropped a non-finite ") + kind + " value; keeping the last good one");
}

bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Built on first use. The views used as map keys point at string literals, which live as long as
// the program.
const std::unordered_map<std::string_view, Key>& KeysByName() {
    static const std::unordered_map<std::string_view, Key> map = [] {
        std::unordered_map<std::string_view, Key> m;
        for (int i = 0; i < kKeyCount; ++i) m.emplace(kKeyNames[i], static_cast<Key>(i));
        return m;
    }();
    return map;
}

// Null for an unknown name, so callers test the pointer before reading it. A known name gives an
// index inside the array, because the map holds only table positions.
const Button* KeyButton(const std::string& name) {
    auto key = Input::KeyFromName(name);
    if (!key) {
        WarnOnce("key:" + name, "input: unknown key name '" + name +
                                    "' (names are lowercase, e.g. \"a\", \"left shift\", \"keypad 4\")");
        return nullptr;
    }
    return &S().keys[static_cast<int>(*key)];
}

const Button* MouseButton(int button) {
    if (button < 0 || button >= Input::kMouseButtons) {
        WarnOnce("mouse:" + std::to_string(button),
                 "input: no mouse button " + std::to_string(button) + " (0 left, 1 right, 2 middle)");
        return nullptr;
    }
    return &S().mouseButtons[button];
}

const AxisState* Axis(const std::string& name) {
    for (size_t i = 0; i < kAxes.size(); ++i)
        if (kAxes[i].name == name) return &S().axes[i];
    WarnOnce("axis:" + name, "input: unknown axis '" + name + "'");
    return nullptr;
}

bool AnyHeld(const std::array<Key, 2>& keys) {
    for (Key k : keys)
        if (k != kNoKey && S().keys[static_cast<int>(k)].held) return true;
    return false;
}

// Must run after the buttons and scroll are latched, since it reads their shown state. A tap
// shorter than a frame therefore still pushes the axis for one frame.
void LatchAxes(float dt) {
    State& s = S();
    for (size_t i = 0; i < kAxes.size(); ++i) {
        const AxisDef& def = kAxes[i];
        AxisState& st = s.axes[i];
        if (def.scroll) {
            // Scroll is not smoothed: two notches give 0.2 in this frame, and the axis is back at
            // 0 in the next frame without scroll.
            st.value = st.raw = s.scroll.y * Input::kScrollAxisPerNotch;
            continue;
        }
        // Opposite keys held together cancel to 0, and the axis then drifts back to the centre as
        // if released.
        float raw = (AnyHeld(def.positive) ? 1.0f : 0.0f) - (AnyHeld(def.negative) ? 1.0f : 0.0f);
        float v = st.value;
        if (raw != 0.0f) {
            // Snap: turning to the other side starts from the centre, not from the far side.
            if (v != 0.0f && (v > 0.0f) != (raw > 0.0f)) v = 0.0f;
            // At 3 units per second a 0.02 s frame moves the value by 0.06. Coming from 0.6 with
            // the opposite key pressed, it goes to 0 and then to -0.06 in the same frame.
            v = mathf::MoveTowards(v, raw, Input::kAxisSensitivity * dt);
        } else {
            v = mathf::MoveTowards(v, 0.0f, Input::kAxisGravity * dt);
        }
        st.raw = raw;
        st.value = v;
    }
}

// Advances each contact by one step per frame. A finger put down and lifted between two frames
// shows Began where it landed, then Ended where it was last fed, and is erased at the start of the
// frame after that.
void LatchTouches() {
    State& s = S();
    std::erase_if(s.contacts, [](const Contact& c) { return c.endShown; });
    s.touches.clear();
    // Contacts are kept in the order they went down, so the older one of a repeated id claims it
    // first and the newer one is left untouched for a later frame.
    std::set<int> idsThisFrame;
    for (Contact& c : s.contacts) {
        // An id put down again waits until its previous touch has been shown ending.
        if (!idsThisFrame.insert(c.fingerId).second) continue;
        Touch t;
        t.fingerId = c.fingerId;
        if (!c.shown) {
            t.position = c.downPosition;
            t.phase = TouchPhase::Began;
            c.shown = true;
        } else {
            t.position = c.fedPosition;
            // Measured from the position last shown, not last fed, so several moves fed within one
            // frame add up to one delta. The frame that ends the touch carries its remaining
            // movement too.
            t.deltaPosition = c.fedPosition - c.shownPosition;
            if (c.lifted) {
                t.phase = c.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
                c.endShown = true;
            } else {
                t.phase = t.deltaPosition == Vec2{} ? TouchPhase::Stationary : TouchPhase::Moved;
            }
        }
        c.shownPosition = t.position;
        s.touches.push_back(t);
    }
}

// The touch a finger id is still feeding, if any.
Contact* LiveContact(int fingerId) {
    // SetFinger adds a contact only when this finds none, so an id has at most one that is not
    // lifted. The pointer goes into the vector and is valid only until contacts are added or
    // erased.
    for (auto it = S().contacts.rbegin(); it != S().contacts.rend(); ++it)
        if (it->fingerId == fingerId && !it->lifted) return &*it;
    return nullptr;
}

}  // namespace

std::optional<Key> Input::KeyFromName(std::string_view name) {
    auto it = KeysByName().find(name);
    if (it == KeysByName().end()) return std::nullopt;
    return it->second;
}

std::string_view Input::KeyName(Key key) {
    int i = static_cast<int>(key);
    return i >= 0 && i < kKeyCount ? kKeyNames[i] : std::string_view{};
}

bool Input::GetKey(const std::string& name) {
    const Button* b = KeyButton(name);
    return b && b->held;
}
bool Input::GetKeyDown(const std::string& name) {
    const Button* b = KeyButton(name);
    return b && b->down;
}
bool Input::GetKeyUp(const std::string& name) {
    const Button* b = KeyButton(name);
    return b && b->up;
}
bool Input::GetKey(Key key) {
    // The comparison rejects Count and larger values cast to Key, which would index past the
    // array. Key is unsigned, so there is no lower bound to test.
    return key < Key::Count && S().keys[static_cast<int>(key)].held;
}
bool Input::GetKeyDown(Key key) {
    return key < Key::Count && S().keys[static_cast<int>(key)].down;
}
bool Input::GetKeyUp(Key key) {
    return key < Key::Count && S().keys[static_cast<int>(key)].up;
}

bool Input::GetMouseButton(int button) {
    const Button* b = MouseButton(button);
    return b && b->held;
}
bool Input::GetMouseButtonDown(int button) {
    const Button* b = MouseButton(button);
    return b && b->down;
}
bool Input::GetMouseButtonUp(int button) {
    const Button* b = MouseButton(button);
    return b && b->up;
}
Vec2 Input::MousePosition() {
    return S().mouse;
}
Vec2 Input::MouseScrollDelta() {
    return S().scroll;
}

int Input::TouchCount() {
    return static_cast<int>(S().touches.size());
}
Touch Input::GetTouch(int index) {
    if (index < 0 || index >= TouchCount()) {
        WarnOnce("touch-index", "input: GetTouch(" + std::to_string(index) + ") with " +
                                    std::to_string(TouchCount()) + " touches; check TouchCount() first");
        // The default touch has finger id -1 and phase Canceled, so it does not look like a
        // running touch.
        return Touch{};
    }
    return S().touches[index];
}

Vec3 Input::Acceleration() {
    return S().acceleration;
}

float Input::GetAxis(const std::string& name) {
    const AxisState* a = Axis(name);
    return a ? a->value : 0.0f;
}
float Input::GetAxisRaw(const std::string& name) {
    const AxisState* a = Axis(name);
    return a ? a->raw : 0.0f;
}
// Unlike GetAxis, asks without logging, so VirtualAxes can test a name first.
bool Input::HasAxis(const std::string& name) {
    for (const AxisDef& def : kAxes)
        if (def.name == name) return true;
    return false;
}

void InputFeed::SetKey(const std::string& name, bool down) {
    if (auto key = Input::KeyFromName(name))
        SetKey(*key, down);
    else
        KeyButton(name);  // reports the name once
}
void InputFeed::SetKey(Key key, bool down) {
    // Tilt keys turn off here and never reach their buttons, so Z and X do not read as held.
    if (key == Input::kTiltLeftKey || key == Input::kTiltRightKey) return Tilt(key, down);
    if (key < Key::Count) S().keys[static_cast<int>(key)].Feed(down);
}

void InputFeed::Tilt(Key key, bool down) {
    bool& held = key == Input::kTiltLeftKey ? S().tiltLeft : S().tiltRight;
    if (held == down) return;  // key repeat, or a release on focus loss: keep a sensor's value
    held = down;
    // Right alone gives 30 degrees and an acceleration of about (0.5, 0, -0.87); left mirrors x.
    // Both together, or neither, give the flat (0, 0, -1).
    float dir = (S().tiltRight ? 1.0f : 0.0f) - (S().tiltLeft ? 1.0f : 0.0f);
    float a = dir * Input::kTiltDegrees * kDeg2Rad;
    // Rolled about the screen's up axis from lying flat, face up.
    SetAcceleration({std::sin(a), 0.0f, -std::cos(a)});
}

void InputFeed::SetMouseButton(int button, bool down) {
    // The lookup serves as range check and warning; its result is const, so the button is indexed
    // again to be changed.
    if (MouseButton(button)) S().mouseButtons[button].Feed(down);
}

void InputFeed::SetMousePosition(Vec2 position) {
    if (!Finite(position)) return WarnNonFinite("mouse position");
    S().fedMouse = position;
}

void InputFeed::AddScroll(float notches, float sideNotches) {
    if (!std::isfinite(notches) || !std::isfinite(sideNotches)) return WarnNonFinite("scroll");
    // Added up, because several wheel events may arrive in one frame; BeginFrame clears the sum
    // once it is shown.
    S().fedScroll += Vec2{sideNotches, notches};
}

// One call covers touch-down, move and lift: down starts a contact for an id without a live one
// and otherwise moves it. A lift for an unknown id does nothing.
void InputFeed::SetFinger(int fingerId, Vec2 position, bool down) {
    Contact* live = LiveContact(fingerId);
    if (!Finite(position)) {
        WarnNonFinite("touch position");
        // A lift still counts; it happens where the finger last was. A touch-down needs a place.
        if (!live) return;
        position = live->fedPosition;
    }
    if (live) {
        live->fedPosition = position;
        if (!down) live->lifted = true;
    } else if (down) {
        Contact c;
        c.fingerId = fingerId;
        c.downPosition = c.fedPosition = position;
        S().contacts.push_back(c);
    }
}

void InputFeed::CancelFingers() {
    for (Contact& c : S().contacts) {
        // A finger already lifted keeps its ordinary end. One whose Began has not been shown yet
        // still begins first and reads Canceled a frame later.
        if (c.lifted) continue;
        c.lifted = true;
        c.canceled = true;
    }
}

void InputFeed::SetAcceleration(Vec3 g) {
    if (!g.IsFinite()) return WarnNonFinite("accelerometer");
    S().fedAcceleration = g;
}

void InputFeed::BeginFrame(float unscaledDeltaSeconds) {
    State& s = S();
    float dt = unscaledDeltaSeconds;
    if (!std::isfinite(dt) || dt < 0.0f) {
        WarnOnce("frame-time", "input: BeginFrame got frame time " + std::to_string(dt) +
                                   "; axes do not advance on such a frame");
        // Only the smoothing stops on such a frame; buttons, touches, raw axes and scroll are
        // still latched.
        dt = 0.0f;
    }
    for (Button& b : s.keys) b.Latch();
    for (Button& b : s.mouseButtons) b.Latch();
    s.mouse = s.fedMouse;
    s.scroll = s.fedScroll;
    s.fedScroll = {};
    s.acceleration = s.fedAcceleration;
    LatchTouches();
    LatchAxes(dt);
}

void InputFeed::Reset() {
    // Queued edges go as well. A key that is physically down counts as a new press when it is next
    // fed as down.
    S() = State{};
}

}  // namespace pg
