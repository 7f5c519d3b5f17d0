#pragma once
// Static helpers shared by the game: the store links behind the main menu's rate and more-games
// buttons, and a writer of default preferences that never overwrites a stored key.
#include <string>

namespace pg {

class FwGlobals {
public:
    // The app's package identifier; the rate link is built from it.
    static std::string BundleId;
    // The developer's page in the store, opened by MoreGame. A setting: replace it at start-up.
    static std::string MoreGameLink;

    // Opens "market://details?id=" + BundleId.
    static void RateGame();
    // Opens MoreGameLink.
    static void MoreGame();

    // Stores a default under `name` unless the key already exists (with a value of any type).
    // type 2: `val` as a string; 1: `val` as a float; 0: `val` as an int; anything else: the int 0.
    // Returns false, writes nothing and says why in `error` when `val` is no number of the kind
    // asked for; true otherwise (also when the key was already there).
    [[nodiscard]] static bool InitLine(const std::string& name, const std::string& val, int type,
                                       std::string* error = nullptr);

    // Decimal parsing used by InitLine: optional spaces around, optional sign, '.' as the
    // decimal separator; the whole text must be the number. Floats must be finite.
    static bool ParseDecimalInt(const std::string& text, int& out);
    static bool ParseDecimalFloat(const std::string& text, float& out);
};

}  // namespace pg
