/*
 * Holds the advert ids of the further networks and gives scenes named operations to call on the
 * manager, the buttons and the sample. The manager takes its ids from the service settings when
 * constructed and makes itself reachable through the static instance in OnCreate. Its notice
 * handlers only write to the log and change no state. The sample starts a video and shows in its
 * text first whether it could start, then how it ended.
 */
#include "game/ads/AdsManager.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/services/Services.h"

namespace pg {

Ref<AdsManager> AdsManager::instance;

AdsManager::AdsManager() {
    const auto& s = ads::Services::Get().Settings();
    // Read at construction, so the ids are there before OnCreate or any operation runs.
    BannerAndroidId = s.secondBannerAndroidId;
    InterstitialAndroidId = s.secondInterstitialAndroidId;
    PlumeAd_AndroidId = s.secondVideoAndroidId;
    applovinAndroidKey = s.thirdNetworkSdkKey;
    BannerIOSId = s.secondBannerIOSId;
    InterstitialIOSId = s.secondInterstitialIOSId;
    PlumeAd_IOSId = s.secondVideoIOSId;
    // Both platforms share one key: the settings hold a single value for this network, whereas the
    // other ids come in an Android and an iOS form.
    applovinIOSKey = s.thirdNetworkSdkKey;
}

// The manager created last takes the place of any earlier one.
void AdsManager::OnCreate() { instance = this; }

void AdsManager::DeclareOperations(Operations<AdsManager>& ops) {
    // The string is the name an operation is called by, separate from the method's own. Renaming a
    // method leaves callers by name working as long as the string stays.
    ops.Add("InitAllAds", &AdsManager::InitAllAds);
    ops.Add("DestroyAllAds", &AdsManager::DestroyAllAds);
    ops.Add("InitPlumeAd", &AdsManager::InitPlumeAd);
    ops.Add("ShowPlumeAd", &AdsManager::ShowPlumeAd);
    ops.Add("InitApplovinRewardedVideo", &AdsManager::InitApplovinRewardedVideo);
    ops.Add("ShowApplovinRewardedVideo", &AdsManager::ShowApplovinRewardedVideo);
    ops.Add("ShowRewardedVideo", &AdsManager::ShowRewardedVideo);
    ops.Add("SetChartboostEvents", &AdsManager::SetChartboostEvents);
    ops.Add("RequestBanner", &AdsManager::RequestBanner);
    ops.Add("RequestInterstitial", &AdsManager::RequestInterstitial);
    ops.Add("ShowChartBoost", &AdsManager::ShowChartBoost);
    ops.Add("didInitialize", &AdsManager::didInitialize);
    ops.Add("RateUs", &AdsManager::RateUs);
    ops.Add("MoreApps", &AdsManager::MoreApps);
}

void AdsManager::ShowChartBoost() {
    if (!isHandlleChartboostEvent) isHandlleChartboostEvent = true;
}

void AdsManager::didInitialize(bool status) { Log::Info(std::string("didInitialize: ") + (status ? "True" : "False")); }

void AdsManager::HandleOnAdLoaded(const void*, const ads::AdArgs& args) {
    // The sender argument is ignored; the log line is built from the notice's arguments alone.
    Log::Info("Interstitialload success: " + args.ToString());
}
void AdsManager::HandleOnAdOpened(const void*, const ads::AdArgs& args) {
    Log::Info("Interstitial opens/Clicked: " + args.ToString());
}
void AdsManager::HandleOnAdClosed(const void*, const ads::AdArgs& args) {
    Log::Info("Interstitial closed: " + args.ToString());
}
void AdsManager::HandleOnAdLeavingApplication(const void*, const ads::AdArgs& args) {
    Log::Info("ad click caused the user to leave the application" + args.ToString());
}

void AdsManager::RateUs() { Application::OpenURL(rateUsLink); }
void AdsManager::MoreApps() { Application::OpenURL(moreAppsLink); }

// ---------------- buttons ----------------

void AdsButtoncalling::DeclareOperations(Operations<AdsButtoncalling>& ops) {
    // These take no arguments, so a button needs only the name.
    ops.Add("ShowInterstitial", &AdsButtoncalling::ShowInterstitial);
    ops.Add("ShowApplovin", &AdsButtoncalling::ShowApplovin);
    ops.Add("ShowApplovinRewarded", &AdsButtoncalling::ShowApplovinRewarded);
    ops.Add("ShowChartBoost", &AdsButtoncalling::ShowChartBoost);
    ops.Add("ShowPlumeAd", &AdsButtoncalling::ShowPlumeAd);
}

// ---------------- sample ----------------

void plumeAds_sample::DeclareOperations(Operations<plumeAds_sample>& ops) {
    ops.Add("OnVideo", &plumeAds_sample::OnVideo);
    ops.Add("OnRewardVideo", &plumeAds_sample::OnRewardVideo);
}

void plumeAds_sample::OnVideo() {
    // The flag tells whether a video was ready, not whether it was watched. Both m_FwPlumeAds and
    // m_Text have to be set before this runs.
    bool ok = m_FwPlumeAds->ShowVideoAd();
    m_Text->text = ok ? "OK" : "VIDEO NOT READY!";
}

void plumeAds_sample::OnRewardVideo() {
    // Two answers come back: the returned flag says whether the video could start, and
    // OnRewardResult gets the outcome and replaces the text. The callback is bound to this
    // component.
    bool ok = m_FwPlumeAds->ShowRewardVideo(FwPlumeAds::FwPlumeAdsCallback::Of<&plumeAds_sample::OnRewardResult>(this));
    m_Text->text = ok ? "OK" : "REWARD VIDEO NOT READY!";
}

// The result string is shown only on failure, as in "msg: " followed by it; on success it is
// ignored.
void plumeAds_sample::OnRewardResult(bool success, std::string result) {
    if (success)
        m_Text->text = "Show video ok";
    else
        m_Text->text = "msg: " + result;
}

}  // namespace pg
