/*
 * Lets a script steer the simulated advert networks and check the advert state. One command
 * rewrites the behaviour of a network, one expectation compares a named reading with the wanted
 * text, and a dump section writes the same readings as JSON. The expectation and the dump share
 * one table of readings, so a new entry there shows up in both. Words are checked when the script
 * is parsed and used later, when the line runs, so registration has to come before parsing.
 */
#include "app/AdsScript.h"

#include <functional>
#include <map>

#include "app/ScriptDriver.h"
#include "engine/audio/AudioSource.h"
#include "engine/services/Services.h"
#include "game/ads/AdmobScript.h"

namespace pg {
namespace {

// Leaves f untouched when the word is unknown, so callers give it a value first and go by the
// result.
bool ParseFormat(const std::string& s, ads::AdFormat& f) {
    if (s == "interstitial") f = ads::AdFormat::Interstitial;
    else if (s == "rewarded") f = ads::AdFormat::RewardedVideo;
    else if (s == "banner") f = ads::AdFormat::Banner;
    else if (s == "video") f = ads::AdFormat::VideoAd;
    else return false;
    return true;
}

// Searches the raw report text for the exact pair, with no space after the colon. The closing
// quote is part of the search, so "start" does not match a report of "started".
int Count(const std::string& event) {
    int n = 0;
    for (auto& r : ads::Services::Get().Analytics().Reports())
        n += r.find("\"event\":\"" + event + "\"") != std::string::npos;
    return n;
}

// What `expect ads NAME VALUE` can read.
const std::map<std::string, std::function<std::string()>>& Readings() {
    // Built once, but each entry reads the live state when it is called. The map sorts its keys,
    // which fixes their order in the dump and in the error text. The volume entry adds 0.5 before
    // the cast to round: 0.756 becomes 76.1 and reads 76, not 75.
    static const std::map<std::string, std::function<std::string()>> r = {
        {"scheduler", [] { return std::string(AdmobScript::Instance ? "true" : "false"); }},
        {"interstitialDue", [] { return std::string(AdmobScript::Instance && AdmobScript::Instance->bShowInterstitial ? "true" : "false"); }},
        {"interstitialLoaded",
         [] {
             auto* s = AdmobScript::Instance.Get();
             return std::string(s && s->interstitial && s->interstitial->IsLoaded() ? "true" : "false");
         }},
        {"videoReady", [] { return std::string(AdmobScript::s_IsVideoReady() ? "true" : "false"); }},
        {"spotFailedCount", [] { return std::to_string(AdmobScript::Instance ? AdmobScript::Instance->spotFailedCount : 0); }},
        {"videoFailedCount", [] { return std::to_string(AdmobScript::Instance ? AdmobScript::Instance->videoFailedCount : 0); }},
        {"admobLoads", [] { return std::to_string(ads::Services::Get().Admob().Counters().loads); }},
        {"admobShows", [] { return std::to_string(ads::Services::Get().Admob().Counters().shows); }},
        {"videoShows", [] { return std::to_string(ads::Services::Get().VideoAds().Shows()); }},
        {"showing", [] { return std::string(ads::Services::Get().Showing() ? "true" : "false"); }},
        {"analyticsStarts", [] { return std::to_string(Count("start")); }},
        {"analyticsEnds", [] { return std::to_string(Count("end")); }},
        // The rescue offer mutes the sound and a watched video brings it back.
        {"listenerVolume", [] { return std::to_string(static_cast<int>(AudioListener::Volume() * 100 + 0.5f)); }},
    };
    return r;
}

}  // namespace

void RegisterAdsScript() {
    // ads behaviour FORMAT FILL LATENCY VIEWER : how a simulated network behaves from now on.
    ScriptDriver::AddCommand(
        "ads",
        {[](const std::vector<std::string>& a) -> std::string {
             const char* usage = "usage: ads behaviour interstitial|rewarded|banner|video FILL LATENCY watch|close|leave";
             if (a.size() != 5 || a[0] != "behaviour") return usage;
             ads::AdFormat f = ads::AdFormat::Banner;
             float fill;
             double latency;
             ads::ViewerBehaviour v;
             if (!ParseFormat(a[1], f)) return std::string("unknown advert format ") + a[1] + "; " + usage;
             // fill may be unset when ParseNumber fails, so the range tests must stay behind it.
             // Both ends are allowed: 0 and 1 pass, 1.01 does not.
             if (!ScriptDriver::ParseNumber(a[2], fill) || fill < 0 || fill > 1) return "fill rate must be a float from 0 to 1: " + a[2];
             if (!ScriptDriver::ParseNumber(a[3], latency) || latency < 0) return "not a latency in seconds: " + a[3];
             if (!ads::ParseViewer(a[4], v)) return "viewer must be watch, close or leave: " + a[4];
             return "";
         },
         [](ScriptDriver&, const ScriptCommand& c) -> std::string {
             ads::AdFormat f = ads::AdFormat::Banner;
             // The result is ignored because the same words passed the check above. args[0] is
             // "behaviour", so the format is args[1].
             ParseFormat(c.args[1], f);
             auto& s = ads::Services::Get();
             // Starts from the present behaviour, so fields the command does not set keep their
             // values. The video network is a separate service, asked without a format.
             ads::AdBehaviour b = f == ads::AdFormat::VideoAd ? s.VideoAds().Behaviour() : s.Admob().Behaviour(f);
             ScriptDriver::ParseNumber(c.args[2], b.fillRate);
             ScriptDriver::ParseNumber(c.args[3], b.loadLatency);
             ads::ParseViewer(c.args[4], b.viewer);
             // Reset although no word on the line names it, so a count set earlier does not carry
             // over.
             b.loadFailures = 0;
             if (f == ads::AdFormat::VideoAd)
                 s.VideoAds().SetBehaviour(b);
             else
                 s.Admob().SetBehaviour(f, b);
             return "";
         }});
    // expect ads NAME VALUE : a reading of the advert state.
    ScriptDriver::AddCommand(
        "expect ads",
        {[](const std::vector<std::string>& a) -> std::string {
             // The check gets the words after "expect ads", so NAME is a[0] here, while the run
             // sees them after "expect" and finds it in args[1].
             if (a.size() != 2) return "usage: expect ads NAME VALUE";
             if (!Readings().count(a[0])) {
                 std::string names;
                 for (auto& [k, _] : Readings()) names += (names.empty() ? "" : ", ") + k;
                 return "unknown advert reading " + a[0] + " (one of " + names + ")";
             }
             return "";
         },
         [](ScriptDriver&, const ScriptCommand& c) -> std::string {
             // at() finds the name because the check used the same table. The comparison is on
             // text, so a count of 2 matches "2" but not "2.0".
             std::string got = Readings().at(c.args[1])();
             if (got == c.args[2]) return "";
             return "wanted ads " + c.args[1] + " " + c.args[2] + ", found " + got;
         }});
    ScriptDriver::AddDumpSection("ads", [](JsonWriter& j) {
        j.BeginObject();
        for (auto& [k, read] : Readings()) j.Key(k).Value(read());
        auto card = ads::Services::Get().Showing();
        // The key is written in both cases, with null when nothing is showing, so a reader need
        // not test for its presence.
        j.Key("card");
        if (card) {
            j.BeginObject();
            j.Key("network").Value(card->network);
            j.Key("format").Value(ads::FormatName(card->format));
            j.Key("remaining").Value(card->remaining);
            j.Key("closeIn").Value(card->closeIn);
            j.EndObject();
        } else {
            j.Null();
        }
        j.EndObject();
    });
}

}  // namespace pg
