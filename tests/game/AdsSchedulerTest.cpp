// The ad scheduler over the simulated networks: rolls, due times, retries, the fallback network,
// rewarded outcomes, readiness, the second copy and notices that come from other threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/hud/HudAds.h"
#include "game/machines/MachineAds.h"
#include "tests/game/AdsTestFixture.h"

using namespace pg;
using namespace pg::adstest;
using ads::ViewerBehaviour;

namespace {

// Checks the ad scheduler by driving it against simulated networks and reading back its fields,
// the networks' counters and the recorded rolls and messages. Tests that change the network
// behaviour edit settings before Boot, which hands them to the services as it builds the engine.
// Frames are then stepped by hand, so delays of many seconds pass without real waiting. When the
// roll list is empty a roll gives 0, which passes the percentage checks, so a test lists rolls
// only where the outcome depends on them.
class AdsScheduler : public AdsFixture {
protected:
    // Boots and waits until AdMob's interstitial has loaded.
    void BootLoaded() {
        Boot();
        Frames(1);
        // The pointer is tested before IsLoaded because the scheduler can hold no interstitial at
        // all. One more frame runs after the load is seen, so the scheduler has had a turn with
        // it.
        ASSERT_TRUE(RunUntil([&] { return S().interstitial && S().interstitial->IsLoaded(); }));
        Frames(1);
    }
};

TEST_F(AdsScheduler, FirstRunRequestsBothFormatsAndKeepsItself) {
    Boot();
    Frames(1);
    ASSERT_TRUE(AdmobScript::Instance);
    EXPECT_TRUE(AdmobScript::requireConfig);
    EXPECT_TRUE(Admob().IsInitialized());
    EXPECT_TRUE(S().m_FwPlumeAds);
    EXPECT_EQ(S().m_FwPlumeAds->Owner().Name(), "AdmobScript");
    // The counter adds up both formats, which is why later tests subtract or add one for the
    // format they are not about.
    EXPECT_EQ(Admob().Counters().loads, 2);  // one interstitial, one rewarded video
    EXPECT_EQ(Admob().Counters().banners, 0);
    // The scheduler's object was created in scene 0, so finding Instance alive after this load
    // shows that it is kept across scene changes.
    SceneManager::LoadScene(1);
    Frames(2);
    EXPECT_TRUE(AdmobScript::Instance);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 1);
}

// Percentage rolls pass at or below 85: 86 of the 100 outcomes show a loaded interstitial.
TEST_F(AdsScheduler, RollOf85ShowsAnd86DoesNotAcrossAllOutcomes) {
    // No load delay and no watch time let a shown advert close and its successor load within a few
    // frames, which keeps 100 rounds short.
    settings.interstitial = Exact(1, 0, ViewerBehaviour::WatchToEnd, 0);
    BootLoaded();
    int shown = 0;
    for (int r = 0; r < 100; ++r) {
        // After a lost roll the same advert is still loaded and this returns at once; after a show
        // it waits for the next one.
        ASSERT_TRUE(RunUntil([&] { return S().interstitial && S().interstitial->IsLoaded(); })) << r;
        int before = Admob().Counters().shows;
        // Assigning replaces the whole list, so a roll left unused in one round cannot leak into
        // the next.
        rolls = {r};
        AdmobScript::s_ShowInterstitial(0);
        Frames(1);
        bool didShow = Admob().Counters().shows > before;
        EXPECT_EQ(didShow, r <= 85) << "roll " << r;
        shown += didShow;
        if (!didShow) {
            EXPECT_TRUE(S().interstitial->IsLoaded()) << "a skipped interstitial stays loaded";
        }
        Frames(2);
    }
    EXPECT_EQ(shown, 86);
    EXPECT_EQ(Video().Shows(), 0);
}

TEST_F(AdsScheduler, NoBannerWhateverTheRoll) {
    Boot();
    Frames(1);
    for (int r : {0, 1, 50, 99}) {
        rolls = {r};
        // Called directly rather than through a request, with rolls from both ends of the range,
        // so neither a low nor a high roll creates a view.
        S().ShowBanner();
        EXPECT_FALSE(S().bannerView) << r;
    }
    EXPECT_EQ(Admob().Counters().banners, 0);
}

// The due time runs on real time, so a pause does not hold it, and a later request replaces it.
TEST_F(AdsScheduler, LaterRequestReplacesDueTimeAndPauseDoesNotHoldIt) {
    BootLoaded();
    // Scale 0 freezes game time while real time goes on; a due time kept in game time would never
    // arrive here.
    Time::SetTimeScale(0);
    AdmobScript::s_ShowInterstitial(0.5f);
    double first = Real();
    Seconds(0.3);
    AdmobScript::s_ShowInterstitial(0.5f);
    double second = Real();
    // The field is a float, so the expected sum is narrowed the same way before the comparison.
    EXPECT_FLOAT_EQ(S().fShowInterstitial, static_cast<float>(second + 0.5));
    ASSERT_TRUE(RunUntil([&] { return Admob().Counters().shows > 0; }, 5));
    EXPECT_GE(Real(), second + 0.5 - 1e-6);
    // The show happens in the first frame at or after the due time, so it can be late by at most
    // one frame, about 0.017 s.
    EXPECT_LT(Real(), second + 0.5 + 1.0 / 60 + 1e-6);
    // The second request comes about 0.3 s after the first, so the show falls near first + 0.8.
    // The replaced due time would have been first + 0.5, well below this bound of first + 0.7.
    EXPECT_GT(Real(), first + 0.5 + 0.2);
    EXPECT_EQ(rolled.size(), 1u) << "one show attempt";
    EXPECT_FALSE(S().bShowInterstitial);
}

TEST_F(AdsScheduler, RequestsWithoutASchedulerAreLostAndSayVideoNotReady) {
    // Must be set before Boot, which copies the flag into the scene's setup function.
    withScheduler = false;
    Boot();
    Frames(2);
    bool called = false;
    AdmobScript::s_ShowInterstitial(0.5f);
    AdmobScript::s_ShowRewardVideo(AdmobScript::OnCloseAdCallback::Free([&](bool) { called = true; }));
    EXPECT_FALSE(AdmobScript::s_IsVideoReady());
    Seconds(10);
    EXPECT_EQ(Admob().Counters().loads, 0);
    EXPECT_EQ(Admob().Counters().shows, 0);
    // The callback does not even get false: a caller that waits for an outcome hears nothing and
    // has only the message to go by.
    EXPECT_FALSE(called);
    EXPECT_EQ(messages, std::vector<std::string>{"VIDEO IS NOT READY!"});
}

TEST_F(AdsScheduler, RequestBeforeTheFirstRunIsLost) {
    engine = std::make_unique<Engine>();
    ads::Services::Use(settings);
    SceneManager::Register({0, "Menu", {[](Scene& s) { s.Create("AdmobScript")->AddComponent<AdmobScript>(); }}});
    engine->Start(0);
    AdmobScript::s_ShowInterstitial(0.0f);  // created but not yet run
    Seconds(3);
    EXPECT_FALSE(S().bShowInterstitial);
    // The request was due at once, so three seconds would have been ample for an attempt. An empty
    // list shows that none was made, not merely that one lost its roll.
    EXPECT_TRUE(rolled.empty());
    EXPECT_EQ(Admob().Counters().shows, 0);
}

// A failed load is retried 30 s after it is noticed, while it has failed at most ten times in a row.
TEST_F(AdsScheduler, FailedInterstitialRetriesEvery30sUpToTenTimes) {
    // A fill rate of 0 makes every load fail, and zero latency makes the failure arrive almost at
    // once, so the gaps between loads are the scheduler's own waits.
    settings.interstitial = Exact(0, 0);
    Boot();
    // The rewarded video loads once and is never shown here, so its share of the counter stays at
    // 1.
    auto loads = [&] { return Admob().Counters().loads - 1; };  // minus the rewarded video's
    Frames(3);
    ASSERT_EQ(loads(), 1);
    EXPECT_EQ(S().spotFailedCount, 1);
    float stamp = S().lastLoadSpotTime;
    ASSERT_TRUE(RunUntil([&] { return loads() == 2; }, 40));
    EXPECT_GE(Real(), stamp + 30.0 - 1e-4);
    EXPECT_LT(Real(), stamp + 30.0 + 2.0 / 60);
    // The 385 s leave room for the nine remaining retries at about 30 s each. The first request
    // and ten retries give 11 failures, and with the count above ten the retries stop.
    Seconds(35 * 11);
    EXPECT_EQ(loads(), 11) << "the first request and ten retries";
    EXPECT_EQ(S().spotFailedCount, 11);
    Seconds(100);
    EXPECT_EQ(loads(), 11) << "no retry after the eleventh failure in a row";
    // A request from another path still goes out.
    AdmobScript::s_ShowInterstitial(0);
    // With nothing loaded, the show attempt itself sends a new request whatever spotFailedCount
    // says, which takes the total from 11 to 12.
    Frames(1);
    EXPECT_EQ(loads(), 12);
}

TEST_F(AdsScheduler, SuccessResetsTheFailureCount) {
    settings.interstitial = Exact(1, 0);
    settings.interstitial.loadFailures = 3;
    Boot();
    Frames(1);
    // Three failures mean three waits of 30 s, so the fourth load succeeds after roughly 90 s,
    // inside the 200 s limit.
    ASSERT_TRUE(RunUntil([&] { return S().interstitial->IsLoaded(); }, 200));
    Frames(1);
    EXPECT_EQ(S().spotFailedCount, 0);
    EXPECT_FALSE(S().isSpotoLoadError);
    // One load for the rewarded video, plus three failed interstitial loads and the one that
    // succeeded.
    EXPECT_EQ(Admob().Counters().loads, 1 + 4);
}

TEST_F(AdsScheduler, RewardedVideoRetriesAndCountsTheSameWay) {
    settings.rewarded = Exact(0, 0);
    Boot();
    Seconds(35 * 13);
    EXPECT_EQ(S().videoFailedCount, 11);
    EXPECT_EQ(Admob().Counters().loads, 1 + 11);
}

// With AdMob empty at the due time the load in progress is dropped, a new one goes out and the
// video network's plain video gets the turn under a roll of its own.
TEST_F(AdsScheduler, MixFallsBackToTheVideoNetworkUnderItsOwnRoll) {
    settings.interstitial = Exact(1, 100);  // still loading at the due time
    settings.video = Exact(1, 0);
    Boot();
    Frames(1);
    ASSERT_TRUE(RunUntil([&] { return Video().IsReady(); }, 5));
    // Keeps hold of the unfinished request so that it can still be examined after the scheduler
    // has replaced it.
    auto old = S().interstitial;
    int loadsBefore = Admob().Counters().loads;
    rolls = {85};
    AdmobScript::s_ShowInterstitial(0);
    Frames(1);
    EXPECT_TRUE(old->IsDestroyed());
    EXPECT_NE(S().interstitial, old);
    EXPECT_EQ(Admob().Counters().loads, loadsBefore + 1);
    EXPECT_EQ(Video().Shows(), 1);
    // The plain placement, as opposed to "rewardedVideo", which the rewarded fallback uses.
    EXPECT_EQ(Video().LastShownPlacement(), "video");

    // The video just shown has to end and another become ready first; otherwise the next attempt
    // would show nothing for want of a video, whatever the roll.
    ASSERT_TRUE(RunUntil([&] { return Video().IsReady(); }, 20));
    rolls = {86};
    AdmobScript::s_ShowInterstitial(0);
    Frames(1);
    EXPECT_EQ(Video().Shows(), 1) << "a roll of 86 shows nothing";
    // Two attempts used two rolls: an empty AdMob consumes none, so the one listed value goes to
    // the video network.
    EXPECT_EQ(rolled.size(), 2u);
}

TEST_F(AdsScheduler, LoadedInterstitialLosingItsRollMeansNoAdvertAtAll) {
    settings.video = Exact(1, 0);
    BootLoaded();
    ASSERT_TRUE(Video().IsReady());
    // Only one roll is listed, and a second would come out as 0 and pass. No video shown therefore
    // proves that the fallback was not tried, although one was ready.
    rolls = {86};
    AdmobScript::s_ShowInterstitial(0);
    Frames(2);
    EXPECT_EQ(Admob().Counters().shows, 0);
    EXPECT_EQ(Video().Shows(), 0);
    EXPECT_TRUE(S().interstitial->IsLoaded());
}

TEST_F(AdsScheduler, InterstitialLeftApplicationIsDroppedUntilTheNextShowAttempt) {
    settings.interstitial = Exact(1, 0, ViewerBehaviour::LeaveApp);
    BootLoaded();
    int loads = Admob().Counters().loads;
    AdmobScript::s_ShowInterstitial(0);
    Seconds(3);
    EXPECT_FALSE(S().interstitial);
    // Twice the 30 s retry delay, so an interstitial dropped this way is shown not to count as a
    // failed load that gets retried.
    Seconds(60);
    EXPECT_EQ(Admob().Counters().loads, loads);
    // This attempt finds nothing to show and only sends the request; the new advert can serve a
    // later attempt.
    AdmobScript::s_ShowInterstitial(0);
    Frames(1);
    EXPECT_TRUE(S().interstitial);
    EXPECT_EQ(Admob().Counters().loads, loads + 1);
}

TEST_F(AdsScheduler, ClosedInterstitialRequestsTheNextAtOnce) {
    BootLoaded();
    auto shown = S().interstitial;
    AdmobScript::s_ShowInterstitial(0);
    Frames(1);
    ASSERT_EQ(Admob().Counters().shows, 1);
    // Read after the show, so the next increase can only come from what follows it, here the close
    // after five seconds of watching.
    int loads = Admob().Counters().loads;
    ASSERT_TRUE(RunUntil([&] { return Admob().Counters().loads > loads; }, 10));
    EXPECT_TRUE(shown->IsDestroyed());
    EXPECT_NE(S().interstitial, shown);
}

// ---------------- rewarded video ----------------

struct RewardCase {
    ViewerBehaviour viewer;
    bool expected;
};

class AdsRewarded : public AdsScheduler, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(AdsRewarded, OutcomeIsTrueOnlyWhenTheRewardCameBeforeTheClose) {
    settings.rewarded = Exact(1, 0, GetParam().viewer);
    Boot();
    Frames(1);
    ASSERT_TRUE(RunUntil([&] { return AdmobScript::s_IsVideoReady(); }, 5));
    std::vector<bool> results;
    // Networks may report from other threads, so the thread of the callback is recorded to check
    // that the outcome arrives on the one that steps the frames.
    std::thread::id mainThread = std::this_thread::get_id(), calledOn;
    AdmobScript::s_ShowRewardVideo(AdmobScript::OnCloseAdCallback::Free([&](bool ok) {
        results.push_back(ok);
        calledOn = std::this_thread::get_id();
    }));
    // Long enough for each viewer: a full watch takes 5 s and an early close 2 s. The size check
    // that follows also catches an outcome reported twice.
    Seconds(8);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], GetParam().expected);
    EXPECT_EQ(calledOn, mainThread);
    EXPECT_TRUE(messages.empty());
}

// The viewer's name becomes part of the test name, so gtest needs ViewerName to give a distinct
// name of letters, digits or underscores for each case.
INSTANTIATE_TEST_SUITE_P(Viewers, AdsRewarded,
                         ::testing::Values(RewardCase{ViewerBehaviour::WatchToEnd, true},
                                           RewardCase{ViewerBehaviour::CloseEarly, false},
                                           RewardCase{ViewerBehaviour::LeaveApp, false}),
                         [](const auto& info) { return std::string(ads::ViewerName(info.param.viewer)); });

TEST_F(AdsScheduler, RewardAfterTheCloseChangesNothingReported) {
    Boot();
    Frames(1);
    ASSERT_TRUE(RunUntil([&] { return AdmobScript::s_IsVideoReady(); }, 5));
    std::vector<bool> results;
    AdmobScript::s_ShowRewardVideo(AdmobScript::OnCloseAdCallback::Free([&](bool ok) { results.push_back(ok); }));
    int id = S().rewardBasedVideo->Id();
    // Sent by hand well before the simulated viewer would finish. The frame that follows lets the
    // close be reported before the reward arrives; without it both notices could be handled
    // together.
    Admob().FireFromThisThread(id, ads::AdNotice::Closed);
    Frames(1);
    Admob().FireFromThisThread(id, ads::AdNotice::Rewarded);
    Frames(1);
    EXPECT_EQ(results, std::vector<bool>{false});
}

TEST_F(AdsScheduler, SecondRequestTakesOverTheCallback) {
    Boot();
    Frames(1);
    ASSERT_TRUE(RunUntil([&] { return AdmobScript::s_IsVideoReady(); }, 5));
    int first = 0, second = 0;
    // True adds 1 and false adds 100, so one number tells both how often and with what the
    // callback ran: 0 means never, 1 means once with true.
    AdmobScript::s_ShowRewardVideo(AdmobScript::OnCloseAdCallback::Free([&](bool ok) { first += ok ? 1 : 100; }));
    Frames(1);
    // The video on screen is no longer "loaded"; make the second call find one ready.
    Admob().FireFromThisThread(S().rewardBasedVideo->Id(), ads::AdNotice::Loaded);
    AdmobScript::s_ShowRewardVideo(AdmobScript::OnCloseAdCallback::Free([&](bool ok) { second += ok ? 1 : 100; }));
    Seconds(8);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(AdsScheduler, NextRewardedVideoIsRequested10sAfterTheClose) {
    settings.rewarded = Exact(1, 0, ViewerBehaviour::CloseEarly);
    Boot();
    Frames(1);
    ASSERT_TRUE(RunUntil([&] { return AdmobScript::s_IsVideoReady(); }, 5));
    AdmobScript::s_ShowRewardVideo(AdmobScript::OnCloseAdCallback::Free([](bool) {}));
    int loads = Admob().Counters().loads;
    ASSERT_TRUE(RunUntil([&] { return S().isVideoClosed; }, 5));
    float closed = S().lastVideoCloseTime;
    // The viewer closes about 2 s after the show and the wait is 10 s from then, so the 15 s
    // limit, counted from the close, leaves some slack.
    ASSERT_TRUE(RunUntil([&] { return Admob().Counters().loads > loads; }, 15));
    EXPECT_GE(Real(), closed + 10.0 - 1e-4);
    EXPECT_LT(Real(), closed + 10.0 + 2.0 / 60);
}

TEST_F(AdsScheduler, NothingReadySaysSoRequestsNothingAndNeverCallsBack) {
    settings.rewarded = Exact(1, 1000);
    Boot();
    Frames(2);
    int loads = Admob().Counters().loads;
    bool called = false;
    AdmobScript::s_ShowRewardVideo(AdmobScript::OnCloseAdCallback::Free([&](bool) { called = true; }));
    Seconds(5);
    EXPECT_EQ(messages, std::vector<std::string>{"VIDEO IS NOT READY!"});
    // Unlike an interstitial attempt with nothing loaded, asking for a rewarded video does not
    // send a new request.
    EXPECT_EQ(Admob().Counters().loads, loads);
    EXPECT_FALSE(called);
}

struct VideoCase {
    ViewerBehaviour viewer;
    bool expected;
};
class AdsRewardedFallback : public AdsScheduler, public ::testing::WithParamInterface<VideoCase> {};

TEST_P(AdsRewardedFallback, VideoNetworkResultDecidesTheOutcome) {
    settings.rewarded = Exact(0, 1000);  // AdMob never has one
    settings.video = Exact(1, 0, GetParam().viewer);
    Boot();
    Frames(1);
    ASSERT_TRUE(RunUntil([&] { return AdmobScript::s_IsVideoReady(); }, 5));
    std::vector<bool> results;
    AdmobScript::s_ShowRewardVideo(AdmobScript::OnCloseAdCallback::Free([&](bool ok) { results.push_back(ok); }));
    // Checked before any frame runs, so the fallback video starts inside the request call itself,
    // unlike an interstitial, which waits for its due time in the frame loop.
    EXPECT_EQ(Video().LastShownPlacement(), "rewardedVideo");
    Seconds(8);
    EXPECT_EQ(results, std::vector<bool>{GetParam().expected});
}

INSTANTIATE_TEST_SUITE_P(Results, AdsRewardedFallback,
                         ::testing::Values(VideoCase{ViewerBehaviour::WatchToEnd, true},
                                           VideoCase{ViewerBehaviour::CloseEarly, false},
                                           VideoCase{ViewerBehaviour::LeaveApp, false}),
                         [](const auto& info) { return std::string(ads::ViewerName(info.param.viewer)); });

// A component waiting for the outcome whose scene went away is not called.
class Waiter : public Behaviour {
    PG_COMPONENT(Waiter)
public:
    // Static, so the count can still be read after the component has gone with its scene.
    static inline int calls = 0;
    void Outcome(bool) { ++calls; }
};

TEST_F(AdsScheduler, CallbackOfAComponentInAnUnloadedSceneIsDropped) {
    Boot();
    Frames(1);
    ASSERT_TRUE(RunUntil([&] { return AdmobScript::s_IsVideoReady(); }, 5));
    Waiter::calls = 0;
    // Placed on scene 0's own object, not on the scheduler's, so loading scene 1 removes it while
    // the video is still playing.
    Waiter* w = SceneManager::ActiveScene()->Find("Menu")->AddComponent<Waiter>();
    AdmobScript::s_ShowRewardVideo(AdmobScript::OnCloseAdCallback::Of<&Waiter::Outcome>(w));
    SceneManager::LoadScene(1);
    // Has to exist before the video ends, as the dropped outcome is logged at that moment.
    LogCapture log;
    Seconds(8);
    EXPECT_EQ(Waiter::calls, 0);
    EXPECT_TRUE(log.Contains("advert outcome dropped"));
    EXPECT_TRUE(AdmobScript::Instance) << "the scheduler itself stays";
}

// ---------------- readiness ----------------

struct ReadyCase {
    FwAdMode mode;
    bool admob, video, expected;
};

TEST_F(AdsScheduler, ReadinessByMode) {
    // The columns are mode, AdMob ready, video network ready and expected answer. The last row
    // uses a value outside the three modes and expects false although both networks have a video.
    const ReadyCase cases[] = {
        {FwAdMode::Mix, false, false, false},       {FwAdMode::Mix, true, false, true},
        {FwAdMode::Mix, false, true, true},         {FwAdMode::AdmobOnly, false, true, false},
        {FwAdMode::AdmobOnly, true, false, true},   {FwAdMode::PlumeAdOnly, true, false, false},
        {FwAdMode::PlumeAdOnly, false, true, true}, {static_cast<FwAdMode>(7), true, true, false},
    };
    // AdMob delivers nothing by itself during the test, so its readiness follows only the notices
    // and loads made in the loop.
    settings.rewarded = Exact(0, 1000);
    Boot();
    Frames(2);
    for (const ReadyCase& c : cases) {
        if (c.admob)
            Admob().FireFromThisThread(S().rewardBasedVideo->Id(), ads::AdNotice::Loaded);
        else
            S().rewardBasedVideo->LoadAd({}, "x");  // loading again: not loaded
        Video().SetReady("rewardedVideo", c.video);
        AdmobScript::s_mode = c.mode;
        // No frame runs between changing the networks and asking, so the answer has to reflect
        // their state at the moment of the call.
        EXPECT_EQ(AdmobScript::s_IsVideoReady(), c.expected)
            << "mode " << static_cast<int>(c.mode) << " admob " << c.admob << " video " << c.video;
    }
}

TEST_F(AdsScheduler, CheckVideoReadyRunsEveryNPlusOneCalls) {
    settings.rewarded = Exact(1, 1000);
    Boot();
    Frames(2);
    int loads = Admob().Counters().loads;
    // With n = 2, the first two calls only raise the counter to 1 and 2; the third resets it to 0
    // and performs the check.
    for (int i = 1; i <= 2; ++i) {
        AdmobScript::s_CheckVideoReady(2);
        EXPECT_EQ(AdmobScript::VideoCheckCount, i);
        EXPECT_EQ(Admob().Counters().loads, loads);
    }
    AdmobScript::s_CheckVideoReady(2);
    EXPECT_EQ(AdmobScript::VideoCheckCount, 0);
    EXPECT_EQ(Admob().Counters().loads, loads + 1) << "the check asks AdMob for a video it lacks";
    // With 0 there is no call to skip, so the check runs at once and the counter stays at 0.
    AdmobScript::s_CheckVideoReady(0);
    EXPECT_EQ(AdmobScript::VideoCheckCount, 0);
    EXPECT_EQ(Admob().Counters().loads, loads + 2);
}

TEST_F(AdsScheduler, InterstitialOrVideoUsesSixtyPercentOfTheThreshold) {
    Boot();
    Frames(1);
    ASSERT_TRUE(RunUntil([&] { return AdmobScript::s_IsVideoReady() && S().interstitial->IsLoaded(); }, 5));
    std::vector<bool> results;
    // The limit is 60 percent of 85, which is 51. A roll of 52 therefore loses the video and 51
    // still wins it.
    rolls = {52};
    AdmobScript::s_ShowInterstitialOrVideo(0.5f, AdmobScript::OnCloseAdCallback::Free([&](bool ok) { results.push_back(ok); }));
    EXPECT_TRUE(S().bShowInterstitial) << "52 is above 51: an interstitial instead";
    EXPECT_EQ(Admob().Counters().shows, 0);
    // Cleared by hand so that the next check proves the winning roll schedules no interstitial. No
    // frame has run since the request, so it has not come due.
    S().bShowInterstitial = false;
    rolls = {51};
    AdmobScript::s_ShowInterstitialOrVideo(0.5f, AdmobScript::OnCloseAdCallback::Free([&](bool ok) { results.push_back(ok); }));
    EXPECT_FALSE(S().bShowInterstitial);
    Seconds(8);
    // Both callbacks write to this list, so a single true also shows that the callback of the
    // losing roll was never called.
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_TRUE(messages.empty());
}

// ---------------- a second copy ----------------

TEST_F(AdsScheduler, SecondCopyRemovesItsWholeObjectAndTheFirstKeepsItsState) {
    BootLoaded();
    AdmobScript* first = AdmobScript::Instance.Get();
    // Due far in the future, so the request is still pending when the second copy appears and its
    // fields can be compared.
    AdmobScript::s_ShowInterstitial(100);
    float due = first->fShowInterstitial;
    int loads = Admob().Counters().loads;
    // Loading scene 0 again runs its setup function again, which creates another object with a
    // scheduler on it.
    SceneManager::LoadScene(0);
    Frames(3);
    EXPECT_EQ(AdmobScript::Instance.Get(), first);
    EXPECT_TRUE(first->bShowInterstitial);
    EXPECT_EQ(first->fShowInterstitial, due);
    EXPECT_EQ(Admob().Counters().loads, loads) << "the copy touched no network";
    EXPECT_EQ(SceneManager::ActiveScene()->Find("AdmobScript"), nullptr);
    EXPECT_NE(SceneManager::ActiveScene()->Find("Menu"), nullptr);
}

// ---------------- threads ----------------

// AdMob may call from any thread while frames run: every notice is handled in the frame loop.
TEST_F(AdsScheduler, NoticesFromThreadsWhileFramesRunAreHandledInTheFrameLoop) {
    // Short latencies and watch times pack many loads, shows and closes into the ten simulated
    // seconds, alongside the notices sent by the threads.
    settings.rewarded = Exact(1, 0.05, ViewerBehaviour::WatchToEnd, 0.1);
    settings.interstitial = Exact(0.5f, 0.02, ViewerBehaviour::CloseEarly, 0.05);
    Boot();
    Admob().SetWaitForDelivery(false);
    Frames(2);
    std::atomic<bool> stop{false};
    // Read before the threads start, because the scheduler's fields belong to the frame loop.
    int rewardedId = S().rewardBasedVideo->Id();
    // Found here: the engine's own lookup is the frame loop's, and frames may add to it meanwhile.
    ads::SimAdmob& admob = Admob();
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&, t] {
            while (!stop) {
                // One thread keeps reporting failures while the other two report loads, so the
                // video's state keeps changing under the running frames.
                admob.FireFromThisThread(rewardedId, t == 0 ? ads::AdNotice::FailedToLoad : ads::AdNotice::Loaded);
                admob.FireFromThisThread(rewardedId, ads::AdNotice::Rewarded);
                std::this_thread::yield();
            }
        });
    std::thread::id mainThread = std::this_thread::get_id();
    int outcomes = 0;
    bool offThread = false;
    for (int i = 0; i < 600; ++i) {
        if (i % 20 == 0)
            AdmobScript::s_ShowRewardVideo(AdmobScript::OnCloseAdCallback::Free([&](bool) {
                // These are plain variables, not atomics, which holds only while callbacks run on
                // this thread; the next line checks exactly that.
                ++outcomes;
                offThread |= std::this_thread::get_id() != mainThread;
            }));
        if (i % 30 == 0) AdmobScript::s_ShowInterstitial(0);
        engine->Step(1.0 / 60.0);
    }
    stop = true;
    // The threads use local variables by reference, so they must end before the test returns. Only
    // then can the network be waited on until idle, and the last frame handles what is still
    // queued.
    for (auto& th : threads) th.join();
    Admob().WaitIdle();
    Frames(1);
    EXPECT_FALSE(offThread);
    // The number of outcomes depends on how the threads interleave, so only a lower bound can be
    // tested.
    EXPECT_GT(outcomes, 0);
    EXPECT_GE(S().videoFailedCount, 0);
}

// The machines and the interface ask through their own entry points, which reach the requests.
TEST_F(AdsScheduler, MachineAndInterfaceEntriesReachTheScheduler) {
    settings.rewarded = Exact(1, 1000);
    Boot();
    Frames(1);
    MachineAds::s_ShowInterstitial(0.5f);
    EXPECT_TRUE(S().bShowInterstitial);
    // No frame has run since the request, so Real() still gives the time from which the due time
    // was computed.
    EXPECT_FLOAT_EQ(S().fShowInterstitial, static_cast<float>(Real() + 0.5));
    bool called = false;
    HudAds::s_ShowRewardVideo(HudAds::OnCloseAdCallback::Free([&](bool) { called = true; }));
    EXPECT_EQ(messages, std::vector<std::string>{"VIDEO IS NOT READY!"}) << "nothing loaded yet";
    // The simulated load would take 1000 s, so this notice is what makes the video ready for the
    // second request.
    Admob().FireFromThisThread(S().rewardBasedVideo->Id(), ads::AdNotice::Loaded);
    HudAds::s_ShowRewardVideo(HudAds::OnCloseAdCallback::Free([&](bool ok) { called = ok; }));
    Seconds(8);
    EXPECT_TRUE(called);
}

}  // namespace
