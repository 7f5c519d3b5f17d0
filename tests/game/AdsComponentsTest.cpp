// The video-ad wrapper, the second ad manager, the sample component and the analytics start-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "game/ads/AdsManager.h"
#include "game/scenes/AdsBuild.h"
#include "tests/game/AdsTestFixture.h"

using namespace pg;
using namespace pg::adstest;
using ads::ViewerBehaviour;

namespace {

// Boots a menu scene on simulated ad and analytics services and checks what reaches the callbacks,
// the on-screen text, the log and the queued reports. BootWrapper puts the ad wrapper, a text and
// the sample on the Menu object and links them; the tests then choose which placements are ready
// and let time pass with Seconds or Frames. The second manager's tests add it to the same object
// after a plain Boot, and the analytics tests start two scenes of their own. Settings are filled
// in before each boot.
class AdsComponents : public AdsFixture {
protected:
    FwPlumeAds* wrapper = nullptr;
    plumeAds_sample* sample = nullptr;
    Text* text = nullptr;

    // Writes the settings first, since Boot comes next, and links the sample by hand. The frame
    // runs last, so whatever the components do in it already finds the links.
    void BootWrapper(const std::string& defaultPlacement = "video") {
        withScheduler = false;
        settings.videoDefaultPlacement = defaultPlacement;
        Boot();
        SceneObject* o = SceneManager::ActiveScene()->Find("Menu");
        wrapper = o->AddComponent<FwPlumeAds>();
        text = o->AddComponent<Text>();
        sample = o->AddComponent<plumeAds_sample>();
        sample->m_FwPlumeAds = wrapper;
        sample->m_Text = text;
        Frames(1);
    }
};

TEST_F(AdsComponents, WrapperInitialisesWithTheGameIdFromTheSettings) {
    settings.videoGameId = "game-42";
    BootWrapper();
    // Nothing in the test asks for this: booting and one frame have to be enough for the wrapper
    // to initialise the network.
    EXPECT_TRUE(Video().IsInitialized());
    EXPECT_FALSE(Video().TestMode());
    EXPECT_EQ(FwPlumeAds::gameId, "game-42");
}

TEST_F(AdsComponents, WrapperDoesNotInitialiseWhereTheNetworkIsUnsupported) {
    settings.videoSupported = false;
    BootWrapper();
    EXPECT_FALSE(Video().IsInitialized());
}

// One way a viewer can end a rewarded video, with what the callback gets and what the sample then
// writes: a fixed line for success, otherwise "msg: " and the callback's text.
struct ResultCase {
    ViewerBehaviour viewer;
    bool success;
    const char* text;
    const char* sampleText;
};

// Adds the parameter to the fixture, so BootWrapper and its pointers serve the parameterised test
// too.
class AdsWrapperResults : public AdsComponents, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(AdsWrapperResults, RewardedResultReachesTheCallbackAndTheSampleText) {
    settings.video = Exact(1, 0, GetParam().viewer);
    BootWrapper();
    Video().SetReady("rewardedVideo", true);
    // Collects each call instead of keeping the last, so that a second callback would show in the
    // size. It is captured by reference and has to live until the simulated seconds are over.
    std::vector<std::pair<bool, std::string>> got;
    // True says only that the show was started; the result follows later through the callback.
    ASSERT_TRUE(wrapper->ShowRewardVideo(FwPlumeAds::FwPlumeAdsCallback::Free(
        [&](bool ok, std::string t) { got.emplace_back(ok, t); })));
    Seconds(6);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first, GetParam().success);
    EXPECT_EQ(got[0].second, GetParam().text);

    // Set again so that the second show does not depend on what the first did to the placement.
    Video().SetReady("rewardedVideo", true);
    sample->OnRewardVideo();
    // Written at once, before any time passes: the show was accepted, and the result replaces it
    // later.
    EXPECT_EQ(text->text, "OK");
    Seconds(6);
    EXPECT_EQ(text->text, GetParam().sampleText);
}

// The texts double as test names, so they have to stay unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Results, AdsWrapperResults,
                         ::testing::Values(ResultCase{ViewerBehaviour::WatchToEnd, true, "Finished", "Show video ok"},
                                           ResultCase{ViewerBehaviour::CloseEarly, false, "Skipped", "msg: Skipped"},
                                           ResultCase{ViewerBehaviour::LeaveApp, false, "Failed", "msg: Failed"}),
                         [](const auto& info) { return std::string(info.param.text); });

TEST_F(AdsComponents, RewardedNotReadyReturnsFalseAndNeverCallsBack) {
    BootWrapper();
    // Nothing was marked ready after the boot, which is what makes this show fail.
    int calls = 0;
    EXPECT_FALSE(wrapper->ShowRewardVideo(FwPlumeAds::FwPlumeAdsCallback::Free([&](bool, std::string) { ++calls; })));
    sample->OnRewardVideo();
    EXPECT_EQ(text->text, "REWARD VIDEO NOT READY!");
    // Time enough for a late callback to arrive and be counted, or to overwrite the text.
    Seconds(10);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(text->text, "REWARD VIDEO NOT READY!");
    EXPECT_EQ(Video().Shows(), 0);
}

TEST_F(AdsComponents, RewardedWithNoCallbackStillShows) {
    settings.video = Exact(1, 0);
    BootWrapper();
    Video().SetReady("rewardedVideo", true);
    // A null callback must be accepted here, and must also cause no trouble when the result comes
    // in.
    EXPECT_TRUE(wrapper->ShowRewardVideo(nullptr));
    Seconds(6);
    EXPECT_EQ(Video().Shows(), 1);
}

// The plain video asks about the default placement but shows "video".
TEST_F(AdsComponents, PlainVideoIsDecidedByTheDefaultPlacement) {
    BootWrapper("defaultZone");
    Video().SetReady("video", true);
    // The two placements are set to disagree, so the answer shows which of them was asked: "video"
    // is ready, yet the wrapper says no.
    Video().SetReady("defaultZone", false);
    EXPECT_FALSE(wrapper->IsVideoAdReady());
    sample->OnVideo();
    EXPECT_EQ(text->text, "VIDEO NOT READY!");
    EXPECT_EQ(Video().Shows(), 0);

    Video().SetReady("video", false);
    Video().SetReady("defaultZone", true);
    sample->OnVideo();
    // The text follows the readiness of the default placement, so it reads OK even though no show
    // is counted.
    EXPECT_EQ(text->text, "OK");
    EXPECT_EQ(Video().Shows(), 0) << "\"video\" itself was not ready: the network fails the show";
    Video().SetReady("video", true);
    EXPECT_TRUE(wrapper->ShowVideoAd());
    EXPECT_EQ(Video().LastShownPlacement(), "video");
}

TEST_F(AdsComponents, SampleResultForAGoneSampleIsDropped) {
    settings.video = Exact(1, 0);
    BootWrapper();
    Video().SetReady("rewardedVideo", true);
    sample->OnRewardVideo();
    // Destroyed while the video still runs, so its result is pending.
    Component::Destroy(sample);
    // Gives the destruction a frame to take effect before the result is due.
    Frames(1);
    Seconds(6);  // the result comes and finds no sample: no crash, nothing written
    // The text sits on the same object but is a component of its own, so it outlives the sample
    // and keeps the line from the start of the show.
    EXPECT_EQ(text->text, "OK");
}

// ---------------- second ad manager ----------------

TEST_F(AdsComponents, SecondAdManagerLogsItsNoticesAndOpensItsLinks) {
    withScheduler = false;
    Boot();
    std::vector<std::string> opened;
    // Takes the place of opening a link for real and records each one, so their order can be
    // checked too.
    Application::SetUrlOpener([&](const std::string& u) { opened.push_back(u); });
    auto* m = SceneManager::ActiveScene()->Find("Menu")->AddComponent<AdsManager>();
    // Holds straight after AddComponent, with no frame in between.
    EXPECT_EQ(AdsManager::instance.Get(), m);
    m->rateUsLink = "market://details?id=com.velkor.pitgrove3d";
    m->moreAppsLink = "https://example.com/more";
    // Starts after the boot, so the counts of one below cover just the calls that follow.
    LogCapture log;
    m->didInitialize(true);
    m->didInitialize(false);
    ads::AdArgs args;
    m->HandleOnAdLoaded(nullptr, args);
    m->HandleOnAdOpened(nullptr, args);
    m->HandleOnAdClosed(nullptr, args);
    m->HandleOnAdLeavingApplication(nullptr, args);
    // The wording is exact, down to the capital in True and the missing separator before the
    // arguments in the last line.
    std::vector<std::string> want = {"didInitialize: True",
                                     "didInitialize: False",
                                     "Interstitialload success: " + args.ToString(),
                                     "Interstitial opens/Clicked: " + args.ToString(),
                                     "Interstitial closed: " + args.ToString(),
                                     "ad click caused the user to leave the application" + args.ToString()};
    for (auto& w : want) EXPECT_EQ(log.Count(w), 1u) << w;
    m->RateUs();
    m->MoreApps();
    EXPECT_EQ(opened, (std::vector<std::string>{m->rateUsLink, m->moreAppsLink}));
    EXPECT_FALSE(m->CheckRewardedVideoIsAvailable());
    m->ShowChartBoost();
    // Called twice to show that the flag is set and not toggled: a toggle would be back at false.
    m->ShowChartBoost();
    EXPECT_TRUE(m->isHandlleChartboostEvent);
    // The network operations do nothing at all.
    m->InitAllAds();
    m->RequestInterstitial();
    m->ShowRewardedVideo();
    // Lets two frames pass, so that a load or show put off until later would be counted as well.
    Frames(2);
    EXPECT_EQ(Admob().Counters().loads, 0);
    EXPECT_EQ(Video().Shows(), 0);
}

TEST_F(AdsComponents, SecondAdManagerIdsComeFromTheSettingsAndAreNeverLogged) {
    settings.thirdNetworkSdkKey = "sdk-key-from-settings";
    withScheduler = false;
    // Opened before the boot, so that start-up lines are searched for the key too.
    LogCapture log;
    Boot();
    auto* m = SceneManager::ActiveScene()->Find("Menu")->AddComponent<AdsManager>();
    EXPECT_EQ(m->applovinAndroidKey, "sdk-key-from-settings");
    // Both platforms get the same key from the one setting.
    EXPECT_EQ(m->applovinIOSKey, m->applovinAndroidKey);
    for (auto& line : log.Lines()) EXPECT_EQ(line.find("sdk-key-from-settings"), std::string::npos) << line;
}

// ---------------- analytics ----------------

class AdsAnalytics : public AdsFixture {
protected:
    // Puts the services in place before Start, which builds the menu with BuildAdsObjects.
    // Registering that builder under 0 means each return to the menu builds the ad objects afresh.
    void BootMenu() {
        engine = std::make_unique<Engine>();
        settings.analyticsProductKey = "product-key-1";
        ads::Services::Use(settings);
        SceneManager::Register({0, "Menu", {BuildAdsObjects}});
        SceneManager::Register({1, "Other", {[](Scene& s) { s.Create("Other"); }}});
        engine->Start(0);
    }
    // Picks out reports by event name. The closing quote is part of the search, so "start" does
    // not match a longer name that begins with it. The strings are copies.
    std::vector<std::string> Reports(const std::string& event) {
        std::vector<std::string> out;
        for (auto& r : ads::Services::Get().Analytics().Reports())
            if (r.find("\"event\":\"" + event + "\"") != std::string::npos) out.push_back(r);
        return out;
    }
};

TEST_F(AdsAnalytics, StartIsReportedOncePerProcessAndTheDuplicateReportsNothing) {
    LogCapture log;
    BootMenu();
    Frames(2);
    // Three trips away and back build the menu three more times, so three duplicates come up
    // beside the first object.
    for (int i = 0; i < 3; ++i) {
        SceneManager::LoadScene(1);
        Frames(2);
        SceneManager::LoadScene(0);
        Frames(2);
    }
    EXPECT_EQ(Reports("start").size(), 1u);
    EXPECT_EQ(log.Count("start...!!!!!!!!!!"), 1u);
    EXPECT_EQ(Reports("end").size(), 0u) << "the duplicates went without reporting the end";
    EXPECT_EQ(log.Count("onDestroy"), 0u);
    // The survivor is not found in the active scene, yet the instance checked next is set: it is
    // kept apart from the scenes that come and go.
    EXPECT_EQ(SceneManager::ActiveScene()->Find("TalkingDataScript"), nullptr);
    ASSERT_TRUE(TalkingDataScript::Instance);
    EXPECT_TRUE(TalkingDataScript::Instance->canDestory);

    std::string start = Reports("start")[0];
    EXPECT_NE(start.find("\"channel\":\"Google\""), std::string::npos);
    // The report is searched for the key as a plain substring, so it would be found under any
    // field name.
    EXPECT_EQ(start.find("product-key-1"), std::string::npos) << "the key itself is not queued";
    std::string device = ads::Services::Get().Analytics().GetDeviceId();
    auto accounts = Reports("account");
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_NE(accounts[0].find("\"account\":\"" + device + "\""), std::string::npos);

    // Taken before the shutdown because the end is reported during it. The analytics object
    // therefore has to outlive the engine's shutdown.
    auto* analytics = &ads::Services::Get().Analytics();
    engine->Shutdown();
    int ends = 0;
    // Each match adds 1, since a true comparison counts as one.
    for (auto& r : analytics->Reports()) ends += r.find("\"event\":\"end\"") != std::string::npos;
    EXPECT_EQ(ends, 1);
    // None before the shutdown and one after: the notice comes from the survivor alone.
    EXPECT_EQ(log.Count("onDestroy"), 1u);
    for (auto& line : log.Lines()) EXPECT_EQ(line.find("product-key-1"), std::string::npos) << line;
}

TEST_F(AdsAnalytics, ScreenTrackerForwardsTheTitle) {
    BootMenu();
    Frames(1);
    ASSERT_TRUE(GoogleAnalyticsInitializer::instance);
    GoogleAnalyticsInitializer::instance->LogScreen("MainMenu");
    auto screens = Reports("screen");
    // One call has to queue exactly one report, with the title passed on unchanged.
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_NE(screens[0].find("\"title\":\"MainMenu\""), std::string::npos);
}

TEST_F(AdsAnalytics, MenuHoldsTheSchedulerAndTheSecondAdManager) {
    BootMenu();
    Frames(1);
    ASSERT_TRUE(AdmobScript::Instance);
    ASSERT_TRUE(AdsManager::instance);
    // Here the links have to arrive through the settings, as the test itself assigns none.
    EXPECT_EQ(AdsManager::instance->rateUsLink, settings.rateUsLink);
    EXPECT_EQ(AdsManager::instance->moreAppsLink, settings.moreAppsLink);
}

}  // namespace
