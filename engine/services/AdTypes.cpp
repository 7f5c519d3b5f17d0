/*
 * Gives the advert enums short names, reads viewer names back, and decides whether a load fills.
 * LoadFills keeps its state in the caller's counter and generator, so the same seed and the same
 * calls give the same results.
 */
#include "engine/services/AdTypes.h"

namespace pg::ads {

std::string AdArgs::ToString() const {
    // A message wins over a reward type, and the amount is left out: kind "Reward" with type
    // "coins" gives "Reward: coins".
    if (!message.empty()) return kind + ": " + message;
    if (!rewardType.empty()) return kind + ": " + rewardType;
    return kind;
}

bool LoadFills(const AdBehaviour& b, int& failuresLeft, std::mt19937& rng) {
    // A forced failure draws no random number, so it does not shift later draws.
    if (failuresLeft > 0) {
        --failuresLeft;
        return false;
    }
    if (b.fillRate >= 1.0f) return true;
    if (b.fillRate <= 0.0f) return false;
    // Draws lie from 0 up to but not including 1, so a rate of 0.25 fills for draws below 0.25.
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(rng) < b.fillRate;
}

const char* FormatName(AdFormat f) {
    switch (f) {
        case AdFormat::Banner: return "banner";
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::RewardedVideo: return "rewarded";
        case AdFormat::VideoAd: return "video";
    }
    return "?";
}

const char* NoticeName(AdNotice n) {
    switch (n) {
        case AdNotice::Loaded: return "loaded";
        case AdNotice::FailedToLoad: return "failed to load";
        case AdNotice::Opened: return "opened";
        case AdNotice::Started: return "started";
        case AdNotice::Rewarded: return "rewarded";
        case AdNotice::Closed: return "closed";
        case AdNotice::LeftApplication: return "left application";
    }
    return "?";
}

const char* ViewerName(ViewerBehaviour v) {
    switch (v) {
        case ViewerBehaviour::WatchToEnd: return "watch";
        case ViewerBehaviour::CloseEarly: return "close";
        case ViewerBehaviour::LeaveApp: return "leave";
    }
    // Falls back to a name ParseViewer accepts, unlike the "?" of the other two.
    return "watch";
}

// Matches exact lower-case words; on false `out` keeps its value, so a default set beforehand
// survives.
bool ParseViewer(const std::string& text, ViewerBehaviour& out) {
    if (text == "watch") out = ViewerBehaviour::WatchToEnd;
    else if (text == "close") out = ViewerBehaviour::CloseEarly;
    else if (text == "leave") out = ViewerBehaviour::LeaveApp;
    else return false;
    return true;
}

}  // namespace pg::ads
