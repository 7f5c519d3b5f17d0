/*
 * Runs the adverts as a loop between AdMob's notices and the frame step. Requests create an
 * advert, hook its notices and start loading. The notices come back through the inbox as flags and
 * counts, which OnFrame turns into time stamps, retries and due interstitials. The static entry
 * points act on Instance, which OnStart sets, so until then they start no advert. A rewarded
 * video's outcome takes one of two paths: AdMob's goes through onRewardFunc and then onCloseFunc,
 * the second network's through m_OnCloseAdCallback, so a show request fills all three first.
 */
#include "game/ads/AdmobScript.h"

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/services/Services.h"
#include "game/ads/AdOutcome.h"


namespace pg {

using ads::AdArgs;
using ads::AdFormat;
using ads::AdNotice;

bool AdmobScript::requireConfig = false;
// Compared with a roll of 0..99 that must not exceed it, so -1 means no banner is ever requested;
// 0 would let one roll in 100 through.
int AdmobScript::s_showAdBar = -1;
// The highest roll that still shows an interstitial: 85 lets 0..85 through, 86 rolls in 100.
int AdmobScript::s_showInterstitial = 85;
FwAdMode AdmobScript::s_mode = FwAdMode::Mix;
Ref<AdmobScript> AdmobScript::Instance;
int AdmobScript::VideoCheckCount = 0;
std::function<void(const std::string&)> AdmobScript::s_ShowTextHook;
std::function<int()> AdmobScript::s_roll;

// Repeats the initial values given above, so a changed default has to be changed in both places.
// The text hook is left as registered.
void AdmobScript::ResetStatics() {
    requireConfig = false;
    s_showAdBar = -1;
    s_showInterstitial = 85;
    s_mode = FwAdMode::Mix;
    Instance = nullptr;
    VideoCheckCount = 0;
    s_roll = nullptr;
}

void AdmobScript::ShowFloatingMessage(const std::string& text) {
    if (s_ShowTextHook) s_ShowTextHook(text);
}

int AdmobScript::Roll() { return s_roll ? s_roll() : Random::Range(0, 100); }

float AdmobScript::Now() { return static_cast<float>(Time::RealtimeSinceStartup()); }

// ---------------- notices from AdMob's thread ----------------

void AdmobScript::Inbox::Post(Notice n) {
    // Called on AdMob's thread. The closed flag is read under the same lock that OnDestroy sets it
    // with, so nothing is queued after the component has gone.
    std::lock_guard lock(mutex);
    if (!closed) notices.push_back(std::move(n));
}

// Swaps the queue out under the lock and returns it, so the handlers run with the mutex free. A
// notice posted meanwhile waits for the next frame.
std::vector<AdmobScript::Notice> AdmobScript::Inbox::Take() {
    std::lock_guard lock(mutex);
    std::vector<Notice> out;
    out.swap(notices);
    return out;
}

size_t AdmobScript::PendingNotices() const {
    std::lock_guard lock(inbox_->mutex);
    return inbox_->notices.size();
}

void AdmobScript::HookNotices(ads::AdHandle& ad, std::initializer_list<AdNotice> notices) {
    // The handlers hold a weak reference to the inbox and no pointer to this component. An advert
    // that outlives the component finds the inbox gone, or closed, and its notice is dropped.
    std::weak_ptr<Inbox> box = inbox_;
    // The id is copied now because DeliverNotices later compares it with the advert then held,
    // which may be another one.
    int id = ad.Id();
    AdFormat format = ad.Format();
    // Only queues: the handlers below run in the frame loop.
    for (AdNotice n : notices)
        ad.On(n, [box, id, format, n](const AdArgs& args) {
            if (auto b = box.lock()) b->Post({format, id, n, args});
        });
}

void AdmobScript::DeliverNotices() {
    for (const Notice& n : inbox_->Take()) {
        // A notice of an advert destroyed since is stale.
        if (n.format == AdFormat::Interstitial && (!interstitial || interstitial->Id() != n.adId)) continue;
        // Checked for each notice just before its dispatch, not once for the batch, since an
        // earlier handler may have replaced the advert. If Closed of interstitial 4 makes
        // interstitial 5, a further notice of 4 in the same batch is skipped. Rewarded video has a
        // single lasting object, so its notices need no such check.
        if (n.format == AdFormat::Banner && (!bannerView || bannerView->Id() != n.adId)) continue;
        Dispatch(n);
    }
}

// Banner and interstitial hook neither Started nor Rewarded, which is what their default branches
// stand for. A notice newly added to a HookNotices list needs a case here too, or it is swallowed.
void AdmobScript::Dispatch(const Notice& n) {
    switch (n.format) {
        case AdFormat::Banner:
            switch (n.notice) {
                case AdNotice::Loaded: HandleOnAdLoaded(n.args); break;
                case AdNotice::FailedToLoad: HandleOnAdFailedToLoad(n.args); break;
                case AdNotice::Opened: HandleOnAdOpened(n.args); break;
                case AdNotice::Closed: HandleOnAdClosed(n.args); break;
                case AdNotice::LeftApplication: HandleOnAdLeavingApplication(n.args); break;
                default: break;
            }
            break;
        case AdFormat::Interstitial:
            switch (n.notice) {
                case AdNotice::Loaded: HandleOnInterstitialAdLoaded(n.args); break;
                case AdNotice::FailedToLoad: HandleOnInterstitialAdFailedToLoad(n.args); break;
                case AdNotice::Opened: HandleOnInterstitialAdOpened(n.args); break;
                case AdNotice::Closed: HandleOnInterstitialAdClosed(n.args); break;
                case AdNotice::LeftApplication: HandleOnInterstitialAdLeavingApplication(n.args); break;
                default: break;
            }
            break;
        case AdFormat::RewardedVideo:
            switch (n.notice) {
                case AdNotice::Loaded: HandleRewardBasedVideoLoaded(n.args); break;
                case AdNotice::FailedToLoad: HandleRewardBasedVideoFailedToLoad(n.args); break;
                case AdNotice::Opened: HandleRewardBasedVideoOpened(n.args); break;
                case AdNotice::Started: HandleRewardBasedVideoStarted(n.args); break;
                case AdNotice::Rewarded: HandleRewardBasedVideoRewarded(n.args); break;
                case AdNotice::Closed: HandleRewardBasedVideoClosed(n.args); break;
                case AdNotice::LeftApplication: HandleRewardBasedVideoLeftApplication(n.args); break;
            }
            break;
        case AdFormat::VideoAd: break;
    }
}

// ---------------- life ----------------

AdmobScript::AdmobScript() {
    const auto& s = ads::Services::Get().Settings();
    appId = s.admobAppId;
    adBarUnitId = s.admobBannerUnitId;
    adInterstitialUnitId = s.admobInterstitialUnitId;
    adRewardVideoUnitId = s.admobRewardedUnitId;
}

void AdmobScript::DeclareOperations(Operations<AdmobScript>& ops) {
    // The cast picks the overload that takes a delay; the one without arguments shows at once and
    // stays private.
    ops.Add("ShowInterstitial", static_cast<void (AdmobScript::*)(float)>(&AdmobScript::ShowInterstitial));
    ops.Add("ShowBanner", &AdmobScript::ShowBanner);
    ops.Add("HideBanner", &AdmobScript::HideBanner);
    ops.Add("DestroyBanner", &AdmobScript::DestroyBanner);
    ops.Add("DestoryInterstitial", &AdmobScript::DestoryInterstitial);
}

void AdmobScript::OnStart() {
    // A copy brought by a later load of the scene goes, object and all, before it touches anything.
    if (AdmobScript* first = Instance.Get(); first && first != this) {
        SceneObject::Destroy(&Owner());
        return;
    }
    // Set only after the check for an earlier copy, so the first one keeps the role. The copy
    // returns before hooking notices or requesting anything.
    Instance = this;
    SceneManager::DontDestroyOnLoad(&Owner());

    auto& admob = ads::Services::Get().Admob();
    admob.Initialize(appId);
    m_FwPlumeAds = Owner().AddComponent<FwPlumeAds>();

    // A plain pointer to an object that belongs to the AdMob service: it is never destroyed here,
    // only loaded again.
    rewardBasedVideo = &admob.RewardBasedVideo();
    // Hooked once, for the object is reused for each video. The hooks come before the first load
    // so that no early notice is missed.
    HookNotices(*rewardBasedVideo, {AdNotice::Loaded, AdNotice::FailedToLoad, AdNotice::Opened, AdNotice::Started,
                                    AdNotice::Rewarded, AdNotice::Closed, AdNotice::LeftApplication});

    if (!requireConfig) {
        requireConfig = true;
        StartRoutine(RequireConfig());
    }
    RequestInterstitial();
    RequestRewardedVideo();
}

Routine AdmobScript::RequireConfig() { co_return; }

void AdmobScript::OnDestroy() {
    // The lock keeps this apart from a Post under way on AdMob's thread: its notice is either
    // queued before and cleared here, or refused afterwards.
    std::lock_guard lock(inbox_->mutex);
    inbox_->closed = true;
    inbox_->notices.clear();
}

// ---------------- requests ----------------

void AdmobScript::RequestInterstitial() {
    // Only one interstitial is held at a time. Queued notices of the old one carry its id and are
    // dropped by DeliverNotices.
    if (interstitial) {
        interstitial->Destroy();
        interstitial = nullptr;
    }
    interstitial = ads::Services::Get().Admob().CreateInterstitial(adInterstitialUnitId);
    HookNotices(*interstitial, {AdNotice::Loaded, AdNotice::FailedToLoad, AdNotice::Opened, AdNotice::Closed,
                                AdNotice::LeftApplication});
    interstitial->LoadAd(ads::AdRequest{});
}

void AdmobScript::RequestRewardedVideo() {
    // Clears both conditions that make OnFrame request a video; otherwise it would ask again every
    // frame until a notice came. The failure count stays, since only a successful load resets it.
    isVideoLoadError = false;
    lastLoadVideoTime = Now();
    isVideoClosed = false;
    lastVideoCloseTime = Now();
    if (rewardBasedVideo) rewardBasedVideo->LoadAd(ads::AdRequest{}, adRewardVideoUnitId);
}

void AdmobScript::RequestBanner() {
    if (bannerView) {
        bannerView->Destroy();
        bannerView = nullptr;
    }
    // Rolled after the old banner is destroyed, so a losing roll leaves no banner at all.
    int r = Roll();
    if (r > s_showAdBar) return;
    bannerView = ads::Services::Get().Admob().CreateBanner(adBarUnitId, ads::BannerSize::Standard,
                                                           ads::BannerPosition::BottomLeft);
    HookNotices(*bannerView, {AdNotice::Loaded, AdNotice::FailedToLoad, AdNotice::Opened, AdNotice::Closed,
                              AdNotice::LeftApplication});
    bannerView->LoadAd(ads::AdRequest{});
}

// ---------------- notices ----------------

void AdmobScript::HandleOnAdLoaded(const AdArgs&) {
    isBarLoadError = false;
    // The handlers only raise a flag; OnFrame stamps the time later in the same step, before it
    // looks at the retry delays.
    updateLastLoadBarTime = true;
    barFailedCount = 0;
}
void AdmobScript::HandleOnAdFailedToLoad(const AdArgs&) {
    isBarLoadError = true;
    updateLastLoadBarTime = true;
    barFailedCount++;
}
void AdmobScript::HandleOnAdOpened(const AdArgs&) {}
void AdmobScript::HandleOnAdClosed(const AdArgs&) {}
void AdmobScript::HandleOnAdLeavingApplication(const AdArgs&) {
    if (bannerView) bannerView->Destroy();
    bannerView = nullptr;
}

void AdmobScript::HandleOnInterstitialAdLoaded(const AdArgs&) {
    isSpotoLoadError = false;
    updateLastLoadSpotTime = true;
    spotFailedCount = 0;
}
void AdmobScript::HandleOnInterstitialAdFailedToLoad(const AdArgs&) {
    isSpotoLoadError = true;
    updateLastLoadSpotTime = true;
    spotFailedCount++;
}
void AdmobScript::HandleOnInterstitialAdOpened(const AdArgs&) {}
// Loads the next interstitial as soon as one closes, so that it can be ready when the next show
// falls due.
void AdmobScript::HandleOnInterstitialAdClosed(const AdArgs&) { RequestInterstitial(); }
void AdmobScript::HandleOnInterstitialAdLeavingApplication(const AdArgs&) {
    if (interstitial) interstitial->Destroy();
    // With the advert gone, a Closed notice that follows is stale and starts no load. A later
    // ShowInterstitial_Admob finds none and requests one.
    interstitial = nullptr;
}

void AdmobScript::HandleRewardBasedVideoLoaded(const AdArgs&) {
    isVideoLoadError = false;
    updateLastLoadVideoTime = true;
    videoFailedCount = 0;
}
void AdmobScript::HandleRewardBasedVideoFailedToLoad(const AdArgs&) {
    isVideoLoadError = true;
    updateLastLoadVideoTime = true;
    videoFailedCount++;
}
void AdmobScript::HandleRewardBasedVideoOpened(const AdArgs&) {}
void AdmobScript::HandleRewardBasedVideoStarted(const AdArgs&) {}
// Runs the reward hook, which merely marks the video as watched; the game hears of it when the
// video closes.
void AdmobScript::HandleRewardBasedVideoRewarded(const AdArgs&) {
    if (onRewardFunc) {
        auto f = onRewardFunc;
        f();
    }
}
void AdmobScript::HandleRewardBasedVideoClosed(const AdArgs&) {
    if (onCloseFunc) {
        auto f = onCloseFunc;  // the game's callback may ask for the next video and replace it
        f();
    }
    isVideoClosed = true;
    updateVideoCloseTime = true;
}
void AdmobScript::HandleRewardBasedVideoLeftApplication(const AdArgs&) {}

// ---------------- per frame ----------------

void AdmobScript::OnFrame() {
    // Comes first so that the stamps and retries below work with this frame's notices.
    DeliverNotices();

    float now = Now();
    if (updateLastLoadBarTime) {
        lastLoadBarTime = now;
        updateLastLoadBarTime = false;
    }
    if (updateLastLoadVideoTime) {
        lastLoadVideoTime = now;
        updateLastLoadVideoTime = false;
    }
    if (updateLastLoadSpotTime) {
        lastLoadSpotTime = now;
        updateLastLoadSpotTime = false;
    }
    if (updateVideoCloseTime) {
        lastVideoCloseTime = now;
        updateVideoCloseTime = false;
    }

    // A failure stamped at 100 is retried from 130 on. Each failure in a row adds one to the
    // count, so ten retries follow the first failure; the eleventh failure makes the count 11 and
    // ends them until a load succeeds.
    if (isBarLoadError && barFailedCount <= 10 && Now() - lastLoadBarTime >= 30.0f) {
        lastLoadBarTime = Now();
        isBarLoadError = false;
        RequestBanner();
    }
    // Two reasons for a new load: a failed one, after 30 and within the failure limit, or a closed
    // video, after 10 and whatever the count. RequestRewardedVideo clears both flags itself.
    if ((isVideoLoadError && videoFailedCount <= 10 && Now() - lastLoadVideoTime >= 30.0f) ||
        (isVideoClosed && Now() - lastVideoCloseTime >= 10.0f))
        RequestRewardedVideo();
    if (isSpotoLoadError && spotFailedCount <= 10 && Now() - lastLoadSpotTime >= 30.0f) {
        isSpotoLoadError = false;
        lastLoadSpotTime = Now();
        RequestInterstitial();
    }
    if (bShowInterstitial && Now() >= fShowInterstitial) {
        // Cleared before showing, so one request shows at most one interstitial.
        bShowInterstitial = false;
        ShowInterstitial();
    }
}

// ---------------- interstitials ----------------

void AdmobScript::s_ShowInterstitial(float time) {
    if (AdmobScript* s = Instance.Get()) s->ShowInterstitial(time);
}

void AdmobScript::ShowInterstitial(float time) {
    // Only one request is pending: a second call moves the due time of the first. With a delay of
    // 2.5 at time 40 it falls due at 42.5; even a delay of 0 waits for OnFrame.
    bShowInterstitial = true;
    fShowInterstitial = Now() + time;
}

void AdmobScript::ShowInterstitial() {
    switch (s_mode) {
        case FwAdMode::Mix:
            // The second network is tried only when AdMob has nothing loaded. A lost roll counts
            // as handled and does not pass the turn on.
            if (!ShowInterstitial_Admob()) ShowInterstitial_PlumeAds();
            break;
        case FwAdMode::AdmobOnly: ShowInterstitial_Admob(); break;
        case FwAdMode::PlumeAdOnly: ShowInterstitial_PlumeAds(); break;
    }
}

bool AdmobScript::ShowInterstitial_Admob() {
    if (!interstitial || !interstitial->IsLoaded()) {
        isSpotoLoadError = false;
        RequestInterstitial();
        return false;
    }
    int r = Roll();
    if (r <= s_showInterstitial) interstitial->Show();
    // True means an advert was loaded, not that it was shown: the roll may have held it back.
    return true;
}

bool AdmobScript::ShowInterstitial_PlumeAds() {
    FwPlumeAds* w = m_FwPlumeAds.Get();
    if (!w || !w->IsVideoAdReady()) return false;
    int r = Roll();
    if (r <= s_showInterstitial) w->ShowVideoAd();
    return true;
}

// Subject to the banner roll, so it may end with no banner.
void AdmobScript::ShowBanner() { RequestBanner(); }
void AdmobScript::HideBanner() {
    if (bannerView) bannerView->Destroy();
    bannerView = nullptr;
}
void AdmobScript::DestroyBanner() { HideBanner(); }
void AdmobScript::DestoryInterstitial() {
    if (interstitial) interstitial->Destroy();
    interstitial = nullptr;
}

// ---------------- rewarded video ----------------

namespace {
struct RewardRecord {
    bool bReward = false;
    AdmobScript::OnCloseAdCallback closeCallback;
};
}  // namespace

void AdmobScript::s_ShowRewardVideo(OnCloseAdCallback closeCallback) {
    AdmobScript* s = Instance.Get();
    // When no video is ready the player gets the message, and closeCallback is not called.
    if (!s || !s->IsRewardVideoReady()) {
        ShowFloatingMessage("VIDEO IS NOT READY!");
        return;
    }
    // Both hooks share this record: the reward hook sets the flag, the close hook reads it. A
    // video closed without a reward therefore reports false. The shared pointer keeps the record
    // alive as long as either hook does.
    auto record = std::make_shared<RewardRecord>();
    record->closeCallback = std::move(closeCallback);
    s->onRewardFunc = [record] { record->bReward = true; };
    s->onCloseFunc = [record] {
        DeliverAdOutcome(record->closeCallback, record->bReward);
    };
    // Taken from the record because the parameter was moved from above. The second network
    // delivers through this member.
    s->m_OnCloseAdCallback = record->closeCallback;
    s->ShowRewardVideo();
}

void AdmobScript::s_ShowInterstitialOrVideo(float time, OnCloseAdCallback closeCallback) {
    AdmobScript* s = Instance.Get();
    if (s && s->IsRewardVideoReady()) {
        int r = Roll();
        // A rewarded video replaces the interstitial on part of the rolls: 85 * 0.6 gives 51, so
        // 0..51 show the video, 52 in 100. The rest go on to the interstitial, which takes no
        // callback and rolls again when due.
        int t = static_cast<int>(static_cast<float>(s_showInterstitial) * 0.6f);
        if (r <= t) {
            if (closeCallback) {
                auto record = std::make_shared<RewardRecord>();
                record->closeCallback = closeCallback;
                s->onRewardFunc = [record] { record->bReward = true; };
                s->onCloseFunc = [record] {
                    DeliverAdOutcome(record->closeCallback, record->bReward);
                };
            } else {
                // Without a callback the hooks are still replaced, or those of the previous video
                // would run again and report to its receiver.
                static const CallbackFunc noReward = [] {};
                static const CallbackFunc noClose = [] {};
                s->onRewardFunc = noReward;
                s->onCloseFunc = noClose;
            }
            s->m_OnCloseAdCallback = closeCallback;
            s->ShowRewardVideo();
            return;
        }
    }
    s_ShowInterstitial(time);
}

bool AdmobScript::ShowRewardVideo() {
    switch (s_mode) {
        // The second source is tried only if AdMob did not show; its failed attempt has already
        // requested a new video for later.
        case FwAdMode::Mix: return ShowRewardVideo_Admob() || ShowRewardVideo_PlumeAds();
        case FwAdMode::AdmobOnly: return ShowRewardVideo_Admob();
        case FwAdMode::PlumeAdOnly: return ShowRewardVideo_PlumeAds();
    }
    return false;
}

bool AdmobScript::ShowRewardVideo_Admob() {
    if (rewardBasedVideo && rewardBasedVideo->IsLoaded()) {
        rewardBasedVideo->Show();
        return true;
    }
    RequestRewardedVideo();
    return false;
}

bool AdmobScript::ShowRewardVideo_PlumeAds() {
    FwPlumeAds* w = m_FwPlumeAds.Get();
    if (!w) return false;
    Ref<AdmobScript> self(this);
    // The result reads m_OnCloseAdCallback when it arrives, so the member has to be set before
    // this call. The reward and close hooks play no part here.
    return w->ShowRewardVideo(FwPlumeAds::FwPlumeAdsCallback::Bound(this, [self](bool success, std::string) {
        // The hook held when the result comes.
        if (AdmobScript* s = self.Get()) DeliverAdOutcome(s->m_OnCloseAdCallback, success);
    }));
}

// ---------------- readiness ----------------

bool AdmobScript::IsRewardVideoReady_Admob() { return rewardBasedVideo && rewardBasedVideo->IsLoaded(); }

bool AdmobScript::IsRewardVideoReady_PlumeAds() {
    FwPlumeAds* w = m_FwPlumeAds.Get();
    return w && w->IsRewardVideoReady();
}

// Only asks and starts no load, unlike CheckRewardVideoReady.
bool AdmobScript::IsRewardVideoReady() {
    switch (s_mode) {
        case FwAdMode::Mix: return IsRewardVideoReady_Admob() || IsRewardVideoReady_PlumeAds();
        case FwAdMode::AdmobOnly: return IsRewardVideoReady_Admob();
        case FwAdMode::PlumeAdOnly: return IsRewardVideoReady_PlumeAds();
    }
    return false;
}

bool AdmobScript::CheckRewardVideoReady() {
    switch (s_mode) {
        case FwAdMode::Mix:
            if (IsRewardVideoReady_Admob()) return true;
            // Asks AdMob for a video even if the second network has one, so that the first source
            // recovers.
            RequestRewardedVideo();
            return IsRewardVideoReady_PlumeAds();
        case FwAdMode::AdmobOnly:
            if (IsRewardVideoReady_Admob()) return true;
            RequestRewardedVideo();
            return false;
        case FwAdMode::PlumeAdOnly: return IsRewardVideoReady_PlumeAds();
    }
    return false;
}

bool AdmobScript::s_IsVideoReady() {
    AdmobScript* s = Instance.Get();
    return s && s->IsRewardVideoReady();
}

void AdmobScript::s_CheckVideoReady(int count) {
    VideoCheckCount++;
    // With count 3, calls one to three only count; the fourth resets the counter and does the
    // check. The counter starts over even when there is no instance.
    if (VideoCheckCount > count) {
        VideoCheckCount = 0;
        if (AdmobScript* s = Instance.Get()) s->CheckRewardVideoReady();
    }
}

}  // namespace pg
