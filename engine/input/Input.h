#pragma once
// The current engine's input state. The platform layer and the script driver write through InputFeed;
// game code reads through Input. InputFeed::BeginFrame latches everything fed since the last
// frame, so every reader sees the same state for the whole frame. Main thread only.
//
// Presses are never lost: each edge a key or button went through since the last frame is played
// back one per frame, in order. A key pressed and released between two frames therefore reads as
// GetKeyDown (and held) in the next frame and as GetKeyUp in the frame after that, exactly like a
// press that lasted one frame. Feeding the state a key already has is not an edge (key repeat).
//
// Screen positions (mouse and touches) are window pixels, origin bottom-left, y up.
// Acceleration is in g, device axes: x right across the screen, y up the screen, z out of the
// screen. A phone lying flat, face up, reads (0, 0, -1); that is also the value before any feed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace pg {

// clang-format off
enum class Key : std::uint8_t {
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Left, Right, Up, Down,
    Space, Return, Escape, Tab, Backspace,
    LeftShift, RightShift, LeftCtrl, RightCtrl,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    Count
};
// clang-format on

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = -1;
    Vec2 position;
    Vec2 deltaPosition;  // since the previous frame
    TouchPhase phase = TouchPhase::Canceled;
};

class Input {
public:
    // Names are lowercase: "a", "7", "left", "space", "left shift", "f5", "keypad 3" ...
    // An unknown name reads as false and is reported once.
    static bool GetKey(const std::string& name);
    static bool GetKeyDown(const std::string& name);
    static bool GetKeyUp(const std::string& name);
    static bool GetKey(Key key);
    static bool GetKeyDown(Key key);
    static bool GetKeyUp(Key key);
    static std::optional<Key> KeyFromName(std::string_view name);
    static std::string_view KeyName(Key key);

    static constexpr int kMouseButtons = 3;  // 0 left, 1 right, 2 middle
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vec2 MousePosition();
    // Wheel notches this frame; y is the ordinary wheel (positive away from the player).
    static Vec2 MouseScrollDelta();

    // Touches in the order the fingers went down. A finger shows Began on its first frame, then
    // Moved or Stationary, then Ended (or Canceled) on the frame after it was lifted, then is gone.
    static int TouchCount();
    static Touch GetTouch(int index);

    static Vec3 Acceleration();

    // Engine axes: "Horizontal", "Vertical" (wasd and arrows), "Horizontal1"/"Vertical1" (j l / k i),
    // "Horizontal2"/"Vertical2" (f h / g t), smoothed; "Mouse ScrollWheel", 0.1 per notch this
    // frame. GetAxisRaw is -1, 0 or 1 from the keys. An unknown name reads 0 and is reported once.
    static float GetAxis(const std::string& name);
    static float GetAxisRaw(const std::string& name);
    static bool HasAxis(const std::string& name);

    // Held, these tilt the device 30 degrees to the left or right from lying flat, so tilt steering
    // can be played without a phone. They feed the acceleration, not the keys.
    static constexpr Key kTiltLeftKey = Key::Z;
    static constexpr Key kTiltRightKey = Key::X;
    static constexpr float kTiltDegrees = 30.0f;

    static constexpr float kAxisSensitivity = 3.0f;  // units per second towards the keys' target
    static constexpr float kAxisGravity = 3.0f;      // units per second back to 0 when released
    static constexpr float kScrollAxisPerNotch = 0.1f;
};

class InputFeed {
public:
    static void SetKey(const std::string& name, bool down);
    static void SetKey(Key key, bool down);
    static void SetMouseButton(int button, bool down);
    static void SetMousePosition(Vec2 position);
    static void AddScroll(float notches, float sideNotches = 0.0f);
    // down=false lifts the finger. A finger id lifted and put down again before the game saw it
    // end plays as two touches: the old one ends, the new one begins on the next frame.
    static void SetFinger(int fingerId, Vec2 position, bool down);
    // The system took the touches away (call, app sent to the background): every finger still
    // down reads Canceled on the next frame.
    static void CancelFingers();
    static void SetAcceleration(Vec3 g);

    // Once at the start of every frame, with the real (unscaled) frame time; the engine does it.
    static void BeginFrame(float unscaledDeltaSeconds);
    // Back to the state of a fresh engine: nothing held, no touches, no reported warnings.
    static void Reset();

private:
    static void Tilt(Key key, bool down);
};

}  // namespace pg
