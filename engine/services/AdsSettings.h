#pragma once
// The advert and analytics settings: account ids, links and how the simulated networks behave.
//
// Kept as "ads-settings.txt" in the data directory, created with the defaults when missing.
// One "key = value" a line; '#' starts a comment line. A file that cannot be read as a whole
// (unknown key, bad value, junk, a directory in its place) gives one log line and the defaults;
// the file is left as it is. Ids are never written to the log: a bad line is named by its number.
#include <filesystem>
#include <string>

#include "engine/services/AdTypes.h"

namespace pg::ads {

struct AdsSettings {
    // AdMob account.
    std::string admobAppId = "sim-admob-app";
    std::string admobBannerUnitId = "sim-admob-banner";
    std::string admobInterstitialUnitId = "sim-admob-interstitial";
    std::string admobRewardedUnitId = "sim-admob-rewarded";
    // Video-ad network account.
    std::string videoGameId = "sim-video-game";
    // Analytics product key.
    std::string analyticsProductKey = "sim-analytics-product";
    // Links of the second ad manager.
    std::string rateUsLink = "market://details?id=com.velkor.pitgrove3d";
    std::string moreAppsLink = "https://play.google.com/store/apps/developer?id=Velkor";
    // Further network keys the second ad manager holds and never uses.
    std::string secondBannerAndroidId, secondInterstitialAndroidId, secondVideoAndroidId;
    std::string secondBannerIOSId, secondInterstitialIOSId, secondVideoIOSId;
    std::string thirdNetworkSdkKey;

    // Simulated behaviour, per AdMob format and for the video-ad network.
    AdBehaviour interstitial;
    AdBehaviour rewarded;
    AdBehaviour banner;
    AdBehaviour video;
    bool videoSupported = true;
    // Which placement the video-ad network treats as its default.
    std::string videoDefaultPlacement = "video";
    // Seed of the networks' own fill rolls (kept apart from the game's random source).
    unsigned seed = 1;

    // Parses `text`; on the first bad line returns false and says why in `error` (no values).
    static bool Parse(const std::string& text, AdsSettings& out, std::string& error);
    // The file form of these settings.
    std::string ToText() const;
    // Reads `file`; a missing file is written with the defaults. Never throws.
    static AdsSettings LoadOrCreate(const std::filesystem::path& file);
};

}  // namespace pg::ads
