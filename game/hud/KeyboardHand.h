#pragma once
// The keyboard as a second hand on the on-screen controls. Each row of one table names keys and
// the controls they work, in order of preference; a key press works the first of them that is
// shown and that a pointer could reach at its centre (no dialog covers it). So a key never moves
// a hidden control, and the game hears the same operations and axes whichever hand gave them.
// The README's key list is written from the same table (KeyListMarkdown).
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"

namespace pg {

enum class KeyAction {
    Hold,    // presses the button with the key and releases it with the key
    Click,   // one click per press
    StickX,  // pushes an on-screen stick's axis: the row's keys +1, its opposite keys -1
    StickY,
    Wheel,   // turns the on-screen steering wheel towards the target's sign
    Axis,    // publishes a virtual axis that no control shows (the orbit camera's)
    Call,    // calls operations while the named control is shown (a press, a release)
    Listed,  // handled by the input feed or the window; in the table for the key list only
};

struct KeyTarget {
    KeyAction action = KeyAction::Hold;
    // A root object's name, then names below it at any depth ("MainCanvas/SteerButtons/LeftTurn").
    // Axis: the axis name. Call: the control whose being shown allows the call.
    std::string_view control;
    float sign = 1;  // Wheel: -1 left, 1 right
    std::string_view type = {}, press = {}, release = {};  // Call
};

struct KeyRow {
    std::string_view panel;  // where it works, for the key list
    std::vector<Key> keys;
    std::vector<Key> opposite;  // sticks and axes: the keys that push the other way
    std::vector<KeyTarget> targets;
    std::string_view does;
    std::string_view keysText = {};  // in the list instead of the key names
};

class KeyboardHand : public Behaviour {
    PG_COMPONENT(KeyboardHand)
public:
    static const std::vector<KeyRow>& Table();
    // The key list as the README shows it under "How to play".
    static std::string KeyListMarkdown();
    static std::string KeyLabel(Key key);

    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnFrame() override;

private:
    struct RowState {
        float value = 0;
        int target = -1;  // the target this press went to
    };
    void Begin(size_t row, float value);
    void Update(size_t row, float value);
    void End(size_t row);
    SceneObject* Control(size_t row, int target) const;

    std::vector<RowState> state_;
    std::vector<std::vector<Ref<SceneObject>>> controls_;  // per row, per target
    std::vector<int> axisIds_;                             // per row; -1 unless an Axis row
};

}  // namespace pg
