/*
 * Reads and writes the settings as "key = value" text through one table that pairs a key with a
 * reader and a writer. Parse looks lines up in that table and ToText walks it, so a setting added
 * there is both read and saved. Readers check ranges before they store a value. LoadOrCreate sits
 * on top: it writes the defaults when the file is missing, and otherwise passes the file's text to
 * Parse and falls back to the defaults on failure.
 */
#include "engine/services/AdsSettings.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <system_error>

#include "engine/core/Log.h"

namespace pg::ads {
namespace {

// The carriage return is stripped too because LoadOrCreate opens the file in binary, where a line
// ended by CR LF still carries its CR after getline. A line of blanks alone comes back empty.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// The number must fill the whole string: "0.5s" stops at the s and is refused, and so is empty
// text. from_chars also accepts "nan" and "inf"; the isfinite test matters because a NaN compares
// false with both bounds and would pass the callers' range checks.
bool ParseDouble(const std::string& s, double& out) {
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, out);
    return r.ec == std::errc{} && r.ptr == end && std::isfinite(out);
}

// As with ParseDouble, nothing may follow the number, so "1.5" stops at the point and is refused.
// Text too large for long long fails through r.ec.
bool ParseInt(const std::string& s, long long& out) {
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, out);
    return r.ec == std::errc{} && r.ptr == end;
}

// Every key with how to read and write it.
struct Field {
    // Returns false for a value it refuses; Parse then gives up on the whole text.
    std::function<bool(AdsSettings&, const std::string&)> read;
    std::function<std::string(const AdsSettings&)> write;
};

// The pointer to member is captured by value, so one pair of lambdas works on whichever
// AdsSettings object it is handed. Text is taken as it comes, empty included.
Field Text(std::string AdsSettings::*m) {
    return {[m](AdsSettings& s, const std::string& v) {
                s.*m = v;
                return true;
            },
            [m](const AdsSettings& s) { return s.*m; }};
}

// Default stream formatting keeps six significant digits, which hides the float rounding of a fill
// rate: 0.9 stored as float is about 0.89999998 as a double, yet prints as 0.9.
std::string Num(double d) {
    std::ostringstream o;
    o << d;
    return o.str();
}

// Adds the keys of one simulated network or format, with m choosing which AdBehaviour inside
// AdsSettings they reach. A prefix of "sim.banner" gives "sim.banner.fillRate",
// "sim.banner.loadLatency" and so on.
void AddBehaviour(std::vector<std::pair<std::string, Field>>& f, const std::string& prefix, AdBehaviour AdsSettings::*m) {
    f.push_back({prefix + ".fillRate",
                 {[m](AdsSettings& s, const std::string& v) {
                      double d;
                      if (!ParseDouble(v, d) || d < 0 || d > 1) return false;
                      (s.*m).fillRate = static_cast<float>(d);
                      return true;
                  },
                  [m](const AdsSettings& s) { return Num((s.*m).fillRate); }}});
    // The outer lambda may capture by reference because it is used only inside this call. The
    // readers and writers it makes live on in the table, so they copy m and sec.
    auto seconds = [&](const char* name, double AdBehaviour::*sec) {
        f.push_back({prefix + "." + name,
                     {[m, sec](AdsSettings& s, const std::string& v) {
                          double d;
                          if (!ParseDouble(v, d) || d < 0 || d > 3600) return false;
                          (s.*m).*sec = d;
                          return true;
                      },
                      [m, sec](const AdsSettings& s) { return Num((s.*m).*sec); }}});
    };
    seconds("loadLatency", &AdBehaviour::loadLatency);
    f.push_back({prefix + ".loadFailures",
                 {[m](AdsSettings& s, const std::string& v) {
                      long long n;
                      // The upper bound keeps the value well inside int before the cast below.
                      if (!ParseInt(v, n) || n < 0 || n > 1000000) return false;
                      (s.*m).loadFailures = static_cast<int>(n);
                      return true;
                  },
                  [m](const AdsSettings& s) { return std::to_string((s.*m).loadFailures); }}});
    // The parser writes straight into the settings being filled. Parse fills a local copy that it
    // drops on failure, so a refused name cannot reach the caller's settings.
    f.push_back({prefix + ".viewer",
                 {[m](AdsSettings& s, const std::string& v) { return ParseViewer(v, (s.*m).viewer); },
                  [m](const AdsSettings& s) { return std::string(ViewerName((s.*m).viewer)); }}});
    seconds("watchSeconds", &AdBehaviour::watchSeconds);
    seconds("closeEarlySeconds", &AdBehaviour::closeEarlySeconds);
}

const std::vector<std::pair<std::string, Field>>& Fields() {
    // Built once, on first use, and never changed after, so pointers to its entries stay valid.
    // The order of the entries is the order of the lines in a written file.
    static const auto fields = [] {
        std::vector<std::pair<std::string, Field>> f;
        f.push_back({"admob.appId", Text(&AdsSettings::admobAppId)});
        f.push_back({"admob.bannerUnitId", Text(&AdsSettings::admobBannerUnitId)});
        f.push_back({"admob.interstitialUnitId", Text(&AdsSettings::admobInterstitialUnitId)});
        f.push_back({"admob.rewardedUnitId", Text(&AdsSettings::admobRewardedUnitId)});
        f.push_back({"video.gameId", Text(&AdsSettings::videoGameId)});
        f.push_back({"analytics.productKey", Text(&AdsSettings::analyticsProductKey)});
        f.push_back({"links.rateUs", Text(&AdsSettings::rateUsLink)});
        f.push_back({"links.moreApps", Text(&AdsSettings::moreAppsLink)});
        f.push_back({"second.bannerAndroidId", Text(&AdsSettings::secondBannerAndroidId)});
        f.push_back({"second.interstitialAndroidId", Text(&AdsSettings::secondInterstitialAndroidId)});
        f.push_back({"second.videoAndroidId", Text(&AdsSettings::secondVideoAndroidId)});
        f.push_back({"second.bannerIOSId", Text(&AdsSettings::secondBannerIOSId)});
        f.push_back({"second.interstitialIOSId", Text(&AdsSettings::secondInterstitialIOSId)});
        f.push_back({"second.videoIOSId", Text(&AdsSettings::secondVideoIOSId)});
        f.push_back({"second.thirdNetworkSdkKey", Text(&AdsSettings::thirdNetworkSdkKey)});
        AddBehaviour(f, "sim.interstitial", &AdsSettings::interstitial);
        AddBehaviour(f, "sim.rewarded", &AdsSettings::rewarded);
        AddBehaviour(f, "sim.banner", &AdsSettings::banner);
        AddBehaviour(f, "sim.video", &AdsSettings::video);
        f.push_back({"sim.video.supported",
                     {[](AdsSettings& s, const std::string& v) {
                          if (v != "true" && v != "false") return false;
                          s.videoSupported = v == "true";
                          return true;
                      },
                      [](const AdsSettings& s) { return std::string(s.videoSupported ? "true" : "false"); }}});
        f.push_back({"sim.video.defaultPlacement", Text(&AdsSettings::videoDefaultPlacement)});
        f.push_back({"sim.seed",
                     {[](AdsSettings& s, const std::string& v) {
                          long long n;
                          // Reading into long long first lets the check see the true value:
                          // 4294967296 is refused here, where a direct cast to a 32-bit unsigned
                          // would wrap it to 0.
                          if (!ParseInt(v, n) || n < 0 || n > 4294967295LL) return false;
                          s.seed = static_cast<unsigned>(n);
                          return true;
                      },
                      [](const AdsSettings& s) { return std::to_string(s.seed); }}});
        return f;
    }();
    return fields;
}

}  // namespace

// Starts from the defaults, so a key the text leaves out keeps its default, and a key given twice
// takes the later value. out is assigned only after the last line has passed; on failure it is
// untouched.
bool AdsSettings::Parse(const std::string& text, AdsSettings& out, std::string& error) {
    AdsSettings s;
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count as well, so the number in an error matches what a text
        // editor shows.
        ++n;
        std::string t = Trim(line);
        if (t.empty() || t[0] == '#') continue;
        size_t eq = t.find('=');
        if (eq == std::string::npos) {
            error = "line " + std::to_string(n) + " has no '='";
            return false;
        }
        std::string key = Trim(t.substr(0, eq)), value = Trim(t.substr(eq + 1));
        const Field* field = nullptr;
        for (auto& [k, f] : Fields())
            if (k == key) field = &f;
        // Not the key's text: a line written the wrong way round would put an id in the log.
        if (!field) {
            error = "line " + std::to_string(n) + " names no known setting (lines are key = value)";
            return false;
        }
        // The value itself may be an id: say only which setting was bad.
        if (!field->read(s, value)) {
            error = "line " + std::to_string(n) + ": bad value for " + key;
            return false;
        }
    }
    out = std::move(s);
    return true;
}

// The output can be read back by Parse: the heading lines start with '#', and an empty setting is
// written as "key = ", which still has its '=' and reads back as empty text.
std::string AdsSettings::ToText() const {
    std::string t =
        "# Advert and analytics settings: account ids, links and the simulated networks.\n"
        "# sim.*.viewer is watch, close or leave; fill rates run from 0 to 1; times are seconds.\n";
    for (auto& [k, f] : Fields()) t += k + " = " + f.write(*this) + "\n";
    return t;
}

AdsSettings AdsSettings::LoadOrCreate(const std::filesystem::path& file) {
    AdsSettings s;
    std::error_code ec;
    auto status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status)) {
        // The result is not checked here; if the directory could not be made, opening the file
        // fails and the warning below reports it.
        std::filesystem::create_directories(file.parent_path(), ec);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << s.ToText();
        if (!out) Log::Warn("could not write the advert settings file " + file.string() + "; using the defaults");
        return s;
    }
    // Returns fresh defaults, not s, so the result does not depend on how far loading got.
    auto ignored = [&](const std::string& why) {
        Log::Warn("advert settings file " + file.string() + " ignored (" + why + "); using the defaults");
        return AdsSettings{};
    };
    // The kind of file is settled before opening it: some platforms let a directory be opened as a
    // stream, and opening a pipe can block until something writes to it.
    if (std::filesystem::is_directory(status)) return ignored("it is a directory, not a settings file");
    if (!std::filesystem::is_regular_file(status)) return ignored("it is not a regular file");
    std::ifstream in(file, std::ios::binary);
    std::ostringstream buf;
    // For an empty file this sets the fail bit on buf and not on in, so loading goes on with empty
    // text, which Parse accepts as all defaults.
    if (in) buf << in.rdbuf();
    if (!in || in.bad()) return ignored("it cannot be read");
    std::string error;
    if (!Parse(buf.str(), s, error)) return ignored(error);
    return s;
}

}  // namespace pg::ads
