/*
 * Opens the store pages and seeds preferences from defaults given as text. InitLine picks the
 * stored kind by a type code; the numeric kinds pass through Trim and DropPlus and then
 * std::from_chars, which ignores the locale. The parsers write their output only on success, so a
 * rejected text leaves both the caller's variable and the preferences as they were.
 */
#include "game/ads/FwGlobals.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

namespace pg {

std::string FwGlobals::BundleId = "com.velkor.pitgrove3d";
std::string FwGlobals::MoreGameLink = "https://play.google.com/store/apps/developer?id=Velkor";

void FwGlobals::RateGame() { Application::OpenURL("market://details?id=" + BundleId); }

void FwGlobals::MoreGame() { Application::OpenURL(MoreGameLink); }

namespace {

// Returns a view into the caller's text, valid only while that text lives. Text that is all blanks
// gives an empty view, which both parsers reject.
std::string_view Trim(std::string_view s) {
    const char* ws = " \t\r\n";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(ws);
    // `e` is the index of the last kept character, hence the + 1: " 42 " gives b = 1, e = 2 and a
    // length of 2.
    return s.substr(b, e - b + 1);
}

// from_chars takes a leading '-' but no '+'; a lone sign is no number.
std::string_view DropPlus(std::string_view s) {
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        // Without this test "+-5" would lose its plus and be read as -5.
        if (!s.empty() && (s.front() == '-' || s.front() == '+')) return {};
    }
    return s;
}

}  // namespace

bool FwGlobals::ParseDecimalInt(const std::string& text, int& out) {
    std::string_view s = DropPlus(Trim(text));
    if (s.empty()) return false;
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 10);
    // from_chars stops at the first character it can't use and still reports success, so "12abc"
    // is caught only by the end test. A value too large for an int is caught by `ec`.
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    out = v;
    return true;
}

bool FwGlobals::ParseDecimalFloat(const std::string& text, float& out) {
    std::string_view s = DropPlus(Trim(text));
    if (s.empty()) return false;
    // Only plain decimal forms: no hex floats, no "inf" or "nan".
    for (char c : s)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+')) return false;
    float v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool FwGlobals::InitLine(const std::string& name, const std::string& val, int type, std::string* error) {
    // Tested before `val` is looked at, so a malformed default for an existing key returns true
    // and logs nothing.
    if (Prefs::HasKey(name)) return true;
    auto fail = [&](const char* kind) {
        std::string why = "default for \"" + name + "\" not stored: \"" + val + "\" is not " + kind;
        Log::Warn(why);
        if (error) *error = why;
        return false;
    };
    switch (type) {
        case 2:
            Prefs::SetString(name, val);
            return true;
        case 1: {
            float f = 0;
            if (!ParseDecimalFloat(val, f)) return fail("a decimal number");
            Prefs::SetFloat(name, f);
            return true;
        }
        case 0: {
            int i = 0;
            if (!ParseDecimalInt(val, i)) return fail("a decimal integer");
            Prefs::SetInt(name, i);
            return true;
        }
        default:
            Prefs::SetInt(name, 0);
            return true;
    }
}

}  // namespace pg
