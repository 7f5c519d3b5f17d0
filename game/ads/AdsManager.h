/*
 * These behaviours give scene buttons something to bind to: each class registers its operations by
 * name in DeclareOperations. Most advert calls have empty bodies here, so pressing such a button
 * changes nothing and starts no advert. The sample class is the one that holds a reference to the
 * video wrapper, next to a text object, and takes the result of a rewarded video back through a
 * private handler.
 */
#pragma once
// The second ad manager (network operations that do nothing, log-only notice handlers and two
// links), a set of empty button handlers, and the video-ad sample with its two buttons.
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/services/AdTypes.h"
#include "engine/ui/Graphic.h"
#include "game/ads/FwPlumeAds.h"

namespace pg {

class AdsManager : public Behaviour {
    PG_COMPONENT(AdsManager)
public:
    // Static, so there is one slot for the whole class and its value can outlive the scene it was
    // set in.
    static Ref<AdsManager> instance;

    // Identifiers and keys come from the advert settings; nothing here uses them.
    AdsManager();
    void OnCreate() override;
    static void DeclareOperations(Operations<AdsManager>& ops);

    std::string BannerAndroidId;
    std::string InterstitialAndroidId;
    std::string PlumeAd_AndroidId;
    std::string applovinAndroidKey;
    std::string BannerIOSId;
    std::string InterstitialIOSId;
    std::string PlumeAd_IOSId;
    std::string applovinIOSKey;
    std::string rateUsLink;
    std::string moreAppsLink;
    bool isHandleEvents = false;
    bool isHandlleChartboostEvent = false;
    bool RewardedVideoActive = false;

    void InitAllAds() {}
    void DestroyAllAds() {}
    void InitPlumeAd() {}
    void ShowPlumeAd() {}
    void InitApplovinRewardedVideo() {}
    void ShowApplovinRewardedVideo() {}
    void ShowRewardedVideo() {}
    void SetChartboostEvents() {}
    void RequestBanner() {}
    void RequestInterstitial() {}
    // The answer is fixed, so a caller that asks before showing takes its no-video branch every
    // time.
    bool CheckRewardedVideoIsAvailable() { return false; }
    void ShowChartBoost();
    void didInitialize(bool status);
    void HandleOnAdLoaded(const void* sender, const ads::AdArgs& args);
    void HandleOnAdOpened(const void* sender, const ads::AdArgs& args);
    void HandleOnAdClosed(const void* sender, const ads::AdArgs& args);
    void HandleOnAdLeavingApplication(const void* sender, const ads::AdArgs& args);
    void RateUs();
    void MoreApps();
};

class AdsButtoncalling : public Behaviour {
    PG_COMPONENT(AdsButtoncalling)
public:
    static void DeclareOperations(Operations<AdsButtoncalling>& ops);
    void ShowInterstitial() {}
    void ShowApplovin() {}
    void ShowApplovinRewarded() {}
    void ShowChartBoost() {}
    void ShowPlumeAd() {}
};

class plumeAds_sample : public Behaviour {
    PG_COMPONENT(plumeAds_sample)
public:
    static void DeclareOperations(Operations<plumeAds_sample>& ops);
    Ref<FwPlumeAds> m_FwPlumeAds;
    Ref<Text> m_Text;

    void OnVideo();
    void OnRewardVideo();

private:
    // Takes the same arguments as FwPlumeAds::FwPlumeAdsCallback: true only for a finished video,
    // then the result's name as text.
    void OnRewardResult(bool success, std::string result);
};

}  // namespace pg
