#pragma once
// Axes published by on-screen controls (the virtual joystick, steering panels) and held by the
// script driver. Several publishers may share a name: an active one wins (no predicate counts as
// always active), the most recently registered among several. A held axis wins over all of them.
// With none of that, a name reads the engine axis of the same name (Input::GetAxis), unless
// that fallback is switched off: then the keys reach an axis only through whoever publishes it.
// Predicates are called while reading and must not register or unregister. Main thread only.
// The state is the current engine's.
#include <functional>
#include <string>

namespace pg {

class VirtualAxes {
public:
    // Returns the publisher id for SetValue and Unregister; an engine never reuses one, even across Reset.
    static int Register(const std::string& name, std::function<bool()> isActive = {});
    static void SetValue(int id, float value);
    static void Unregister(int id);

    // True while the axis is held or one of its publishers is active.
    static bool Has(const std::string& name);
    static float GetAxis(const std::string& name);

    // The script driver's `axis NAME VALUE`: stays until held again with another value or released.
    static void Hold(const std::string& name, float value);
    static void Release(const std::string& name);
    static bool IsHeld(const std::string& name);

    // On after Reset.
    static void SetEngineFallback(bool on);

    static void Reset();
};

}  // namespace pg
