#pragma once
// The ad scheduler: one per process, kept across scene loads. Requests interstitials and rewarded
// videos from AdMob (with the video-ad network as second source), retries failed loads, shows a
// requested interstitial when it falls due and a rewarded video with a callback for its outcome.
//
// AdMob's notices arrive on its own thread: they are queued and handled at the start of the next
// per-frame step, so every flag, counter, hook and game callback is touched in the frame loop only.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/services/Admob.h"
#include "engine/core/Callback.h"
#include "game/ads/FwPlumeAds.h"

namespace pg {

enum class FwAdMode : int { Mix = 0, AdmobOnly = 1, PlumeAdOnly = 2 };

class AdmobScript : public Behaviour {
    PG_COMPONENT(AdmobScript)
public:
    // True: the rewarded video counted as watched. Bind it to the component that waits:
    // AdmobScript::OnCloseAdCallback::Of<&HUDButtons::OnVideo>(this).
    using OnCloseAdCallback = Callback<bool>;
    using CallbackFunc = std::function<void()>;

    static bool requireConfig;
    static int s_showAdBar;
    static int s_showInterstitial;
    static FwAdMode s_mode;
    static Ref<AdmobScript> Instance;
    static int VideoCheckCount;

    // The advert requests.
    static void s_ShowInterstitial(float time);
    static void s_ShowRewardVideo(OnCloseAdCallback closeCallback);
    static void s_ShowInterstitialOrVideo(float time, OnCloseAdCallback closeCallback);
    static bool s_IsVideoReady();
    static void s_CheckVideoReady(int count);

    // Where the floating message goes: the interface registers its own (RegisterHudAdHooks);
    // without one the message goes nowhere.
    static std::function<void(const std::string&)> s_ShowTextHook;
    static void ShowFloatingMessage(const std::string& text);
    // Every percentage roll (0..99) goes through here; tests script it.
    static std::function<int()> s_roll;
    // Statics back to their values at load (each test's process-like start).
    static void ResetStatics();

    AdmobScript();
    static void DeclareOperations(Operations<AdmobScript>& ops);
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

    // AdMob notice handlers, run in the frame loop.
    void HandleOnAdLoaded(const ads::AdArgs& args);
    void HandleOnAdFailedToLoad(const ads::AdArgs& args);
    void HandleOnAdOpened(const ads::AdArgs& args);
    void HandleOnAdClosed(const ads::AdArgs& args);
    void HandleOnAdLeavingApplication(const ads::AdArgs& args);
    void HandleOnInterstitialAdLoaded(const ads::AdArgs& args);
    void HandleOnInterstitialAdFailedToLoad(const ads::AdArgs& args);
    void HandleOnInterstitialAdOpened(const ads::AdArgs& args);
    void HandleOnInterstitialAdClosed(const ads::AdArgs& args);
    void HandleOnInterstitialAdLeavingApplication(const ads::AdArgs& args);
    void HandleRewardBasedVideoLoaded(const ads::AdArgs& args);
    void HandleRewardBasedVideoFailedToLoad(const ads::AdArgs& args);
    void HandleRewardBasedVideoOpened(const ads::AdArgs& args);
    void HandleRewardBasedVideoStarted(const ads::AdArgs& args);
    void HandleRewardBasedVideoRewarded(const ads::AdArgs& args);
    void HandleRewardBasedVideoClosed(const ads::AdArgs& args);
    void HandleRewardBasedVideoLeftApplication(const ads::AdArgs& args);

    // No caller in the game; kept for buttons set up in a scene.
    void ShowBanner();
    void HideBanner();
    void DestroyBanner();
    void DestoryInterstitial();
    void ShowInterstitial(float time);

    CallbackFunc onRewardFunc;
    CallbackFunc onCloseFunc;
    std::shared_ptr<ads::BannerView> bannerView;
    std::shared_ptr<ads::InterstitialAd> interstitial;
    ads::RewardBasedVideoAd* rewardBasedVideo = nullptr;
    bool isBarLoadError = false;
    bool updateLastLoadBarTime = false;
    float lastLoadBarTime = 0;
    int barFailedCount = 0;
    bool isVideoLoadError = false;
    bool updateLastLoadVideoTime = false;
    float lastLoadVideoTime = 0;
    int videoFailedCount = 0;
    bool isVideoClosed = false;
    bool updateVideoCloseTime = false;
    float lastVideoCloseTime = 0;
    bool isSpotoLoadError = false;
    bool updateLastLoadSpotTime = false;
    float lastLoadSpotTime = 0;
    int spotFailedCount = 0;
    std::string appId;
    std::string adBarUnitId;
    std::string adInterstitialUnitId;
    std::string adRewardVideoUnitId;
    Ref<FwPlumeAds> m_FwPlumeAds;
    OnCloseAdCallback m_OnCloseAdCallback;
    bool bShowInterstitial = false;
    float fShowInterstitial = 0;

    // Notices waiting for the frame loop (for tests and the dump).
    size_t PendingNotices() const;

private:
    struct Notice {
        ads::AdFormat format;
        int adId;
        ads::AdNotice notice;
        ads::AdArgs args;
    };
    // Filled from AdMob's thread, emptied by the per-frame step.
    struct Inbox {
        std::mutex mutex;
        std::vector<Notice> notices;
        bool closed = false;
        void Post(Notice n);
        std::vector<Notice> Take();
    };

    static int Roll();
    static float Now();

    void HookNotices(ads::AdHandle& ad, std::initializer_list<ads::AdNotice> notices);
    void DeliverNotices();
    void Dispatch(const Notice& n);

    void RequestInterstitial();
    void RequestRewardedVideo();
    void RequestBanner();
    void ShowInterstitial();
    bool ShowInterstitial_Admob();
    bool ShowInterstitial_PlumeAds();
    bool ShowRewardVideo();
    bool ShowRewardVideo_Admob();
    bool ShowRewardVideo_PlumeAds();
    bool IsRewardVideoReady();
    bool IsRewardVideoReady_Admob();
    bool IsRewardVideoReady_PlumeAds();
    bool CheckRewardVideoReady();
    Routine RequireConfig();

    std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
};

}  // namespace pg
