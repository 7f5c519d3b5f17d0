/*
 * Puts the video-ad service behind a few calls: OnStart initialises it, and each show call tests
 * readiness first and returns false when nothing can play. Only the rewarded path reports how the
 * video ended.
 */
#include "game/ads/FwPlumeAds.h"

#include "engine/services/Services.h"
#include "game/ads/AdOutcome.h"

namespace pg {

bool FwPlumeAds::isTest = false;
std::string FwPlumeAds::gameId;

void FwPlumeAds::ResetStatics() {
    isTest = false;
    gameId.clear();
}

void FwPlumeAds::OnStart() {
    auto& s = ads::Services::Get();
    // An id set before this start wins over the one in the settings.
    if (gameId.empty()) gameId = s.Settings().videoGameId;
    if (s.VideoAds().IsSupported()) s.VideoAds().Initialize(gameId, isTest);
}

bool FwPlumeAds::ShowVideoAd() {
    auto& net = ads::Services::Get().VideoAds();
    // The default placement decides, whatever "video" itself holds.
    if (!net.IsReady()) return false;
    net.Show("video");
    return true;
}

bool FwPlumeAds::IsVideoAdReady() { return ads::Services::Get().VideoAds().IsReady(); }

bool FwPlumeAds::ShowRewardVideo(FwPlumeAdsCallback callback) {
    auto& net = ads::Services::Get().VideoAds();
    if (!net.IsReady("rewardedVideo")) return false;
    ads::ShowOptions options;
    // The callback is copied into the lambda, so it is still valid if the result arrives after
    // this function has returned.
    options.resultCallback = [callback](ads::ShowResult result) {
        std::string text = ads::ShowResultName(result);
        DeliverAdOutcome(callback, result == ads::ShowResult::Finished, text);
    };
    net.Show("rewardedVideo", std::move(options));
    return true;
}

bool FwPlumeAds::IsRewardVideoReady() { return ads::Services::Get().VideoAds().IsReady("rewardedVideo"); }

void FwPlumeAds::HandleShowResult(ads::ShowResult) {}

}  // namespace pg
