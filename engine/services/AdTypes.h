#pragma once
// What the advert networks and their settings have in common.
#include <random>
#include <string>

namespace pg::ads {

// A load request; the game builds them with no options.
struct AdRequest {};

// What a notice carries. A failed load has a message, a reward its type and amount.
struct AdArgs {
    std::string kind = "EventArgs";
    std::string message;
    std::string rewardType;
    double rewardAmount = 0;
    // The text form used in log lines.
    std::string ToString() const;
};

enum class AdFormat { Banner, Interstitial, RewardedVideo, VideoAd };
const char* FormatName(AdFormat f);

// Notices in the order a rewarded video sends them; interstitials and banners use five of them.
enum class AdNotice { Loaded, FailedToLoad, Opened, Started, Rewarded, Closed, LeftApplication };
const char* NoticeName(AdNotice n);

// What the simulated viewer does with an advert on screen.
enum class ViewerBehaviour { WatchToEnd, CloseEarly, LeaveApp };
const char* ViewerName(ViewerBehaviour v);
bool ParseViewer(const std::string& text, ViewerBehaviour& out);

// How one simulated network (or one format of it) behaves.
struct AdBehaviour {
    float fillRate = 1.0f;         // share of loads that fill, 0..1
    double loadLatency = 1.0;      // real seconds from a load to its notice
    int loadFailures = 0;          // this many loads fail first, whatever the fill rate
    ViewerBehaviour viewer = ViewerBehaviour::WatchToEnd;
    double watchSeconds = 5.0;     // length of an advert watched to the end
    double closeEarlySeconds = 2.0; // when an early closer (or a leaver) acts
};

// Whether one load fills: the forced failures go first (counting `failuresLeft` down), then
// the fill rate. The generator is only drawn from for a rate strictly between 0 and 1.
bool LoadFills(const AdBehaviour& b, int& failuresLeft, std::mt19937& rng);

}  // namespace pg::ads
