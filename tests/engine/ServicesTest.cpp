// The simulated advert networks, their settings file and the analytics client.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/services/Services.h"

using namespace pg;
using namespace pg::ads;

namespace {

// Builds a scratch directory path from the label, gtest's random seed and the low 16 bits of the
// argument's address, which makes a clash between runs less likely. Whatever already stands there
// is removed first, so settings or queues left by an earlier run are not read as input. The caller
// removes the directory at its end; a failing ASSERT returns before that and leaves it on disk.
std::filesystem::path TempDir(const std::string& name) {
    auto d = std::filesystem::temp_directory_path() /
             ("pg-services-" + name + "-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
              std::to_string(reinterpret_cast<uintptr_t>(&name) & 0xffff));
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d;
}

// Reads in binary so that line ends and raw bytes compare exactly as they were written. A file
// that cannot be opened gives an empty string rather than an error.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Fixes the two durations that the timings below are worked out from: a full watch lasts 5 seconds
// and an early close comes after 2. Changing either one shifts the countdowns and the close times
// expected in the tests that show adverts.
AdBehaviour Exact(float fill, double latency, ViewerBehaviour viewer = ViewerBehaviour::WatchToEnd) {
    AdBehaviour b;
    b.fillRate = fill;
    b.loadLatency = latency;
    b.viewer = viewer;
    b.watchSeconds = 5;
    b.closeEarlySeconds = 2;
    return b;
}

// ---------------- settings ----------------

TEST(ServicesSettings, MissingFileIsWrittenWithTheDefaultsAndReadsBackTheSame) {
    auto dir = TempDir("settings-new");
    auto file = dir / "ads-settings.txt";
    AdsSettings s = AdsSettings::LoadOrCreate(file);
    ASSERT_TRUE(std::filesystem::exists(file));
    AdsSettings back;
    std::string error;
    // Parsing what was written and turning it back into text checks the round trip: a key that
    // ToText writes but Parse does not accept would fail here.
    ASSERT_TRUE(AdsSettings::Parse(ReadFile(file), back, error)) << error;
    EXPECT_EQ(back.ToText(), AdsSettings{}.ToText());
    EXPECT_EQ(s.admobAppId, AdsSettings{}.admobAppId);
    std::filesystem::remove_all(dir);
}

TEST(ServicesSettings, ValuesAreReadFromTheFile) {
    AdsSettings s;
    std::string error;
    // The text also covers the lenient parts of the format: a comment line, spaces before a key
    // and after a value, and an empty last line. None of them may count as damage.
    ASSERT_TRUE(AdsSettings::Parse("# mine\n admob.appId = app-7 \nsim.rewarded.fillRate = 0.25\n"
                                   "sim.rewarded.viewer = leave\nsim.video.supported = false\n\n",
                                   s, error))
        << error;
    EXPECT_EQ(s.admobAppId, "app-7");
    EXPECT_FLOAT_EQ(s.rewarded.fillRate, 0.25f);
    EXPECT_EQ(s.rewarded.viewer, ViewerBehaviour::LeaveApp);
    EXPECT_FALSE(s.videoSupported);
    EXPECT_EQ(s.interstitial.fillRate, 1.0f) << "what the file leaves out keeps its default";
}

TEST(ServicesSettings, DamagedFileGivesOneLineAndTheDefaultsAndIsKept) {
    // In every case the first line is valid and the second is not, so the good app id must be
    // discarded along with the bad line: loading is all or nothing. The case with key and value
    // swapped puts the id where a key belongs, so a message quoting the unknown key would leak it.
    // The last case gives its length because it includes the literal's closing null: 29 bytes for
    // the first line, 4 raw bytes and the null make 34.
    const std::string cases[] = {
        "admob.appId = private-app-id\nsim.rewarded.fillRate = 1.5\n",
        "admob.appId = private-app-id\nno equals sign here\n",
        "admob.appId = private-app-id\nsim.banner.viewer = sometimes\n",
        "admob.appId = private-app-id\nsomething.unknown = 3\n",
        "admob.appId = private-app-id\nprivate-app-id = admob.appId\n",
        "admob.appId = private-app-id\nsim.interstitial.loadLatency = nan\n",
        std::string("admob.appId = private-app-id\n\x01\x02\xff\xfe", 34),
    };
    for (const std::string& text : cases) {
        auto dir = TempDir("settings-bad");
        auto file = dir / "ads-settings.txt";
        { std::ofstream(file, std::ios::binary) << text; }
        // The capture has to exist before the load, since the single line it checks for is logged
        // during LoadOrCreate.
        LogCapture log;
        AdsSettings s = AdsSettings::LoadOrCreate(file);
        EXPECT_EQ(s.ToText(), AdsSettings{}.ToText()) << text;
        ASSERT_EQ(log.Lines().size(), 1u) << text;
        EXPECT_NE(log.Lines()[0].find("advert settings"), std::string::npos);
        EXPECT_EQ(log.Lines()[0].find("private-app-id"), std::string::npos) << "no id in the log";
        EXPECT_NE(log.Lines()[0].find("line 2"), std::string::npos) << log.Lines()[0];
        EXPECT_EQ(ReadFile(file), std::string(text)) << "the player's file is left as it was";
        std::filesystem::remove_all(dir);
    }
}

TEST(ServicesSettings, ADirectoryInPlaceOfTheFileGivesOneLineAndTheDefaults) {
    auto dir = TempDir("settings-dir");
    auto file = dir / "ads-settings.txt";
    // Creating a child makes the settings path itself a directory, and one that is not empty, so
    // the later check can tell that nothing inside it was removed.
    std::filesystem::create_directories(file / "inside");
    LogCapture log;
    AdsSettings s = AdsSettings::LoadOrCreate(file);
    EXPECT_EQ(s.ToText(), AdsSettings{}.ToText());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("advert settings file " + file.string() + " ignored (it is a directory"),
              std::string::npos)
        << log.Lines()[0];
    EXPECT_TRUE(std::filesystem::is_directory(file / "inside")) << "left as it was";
    std::filesystem::remove_all(dir);
}

TEST(ServicesSettings, EngineWithADataDirectoryReadsItsFile) {
    auto dir = TempDir("settings-engine");
    { std::ofstream(dir / "ads-settings.txt") << "video.gameId = g-9\nsim.interstitial.loadFailures = 2\n"; }
    {
        EngineConfig c;
        c.dataDir = dir;
        // The engine lives in an inner scope so that its destructor has run before the check that
        // the services are gone. The reference taken from Services::Get() must not be used past
        // that scope.
        Engine e(c);
        auto& s = Services::Get();
        EXPECT_EQ(s.Settings().videoGameId, "g-9");
        EXPECT_EQ(s.Admob().Behaviour(AdFormat::Interstitial).loadFailures, 2);
        EXPECT_EQ(&Services::Get(), &s);
    }
    EXPECT_FALSE(Services::Exists()) << "the services go with their engine";
    std::filesystem::remove_all(dir);
}

TEST(ServicesSettings, NoDataDirectoryMeansDefaultsAndNoFiles) {
    Engine e;
    EXPECT_EQ(Services::Get().Settings().ToText(), AdsSettings{}.ToText());
}

// ---------------- AdMob ----------------

// Records notices with the thread they came on.
struct Recorder {
    std::mutex m;
    std::vector<AdNotice> notices;
    std::vector<std::thread::id> threads;
    void Hook(AdHandle& ad, std::initializer_list<AdNotice> which) {
        for (AdNotice n : which)
            ad.On(n, [this, n](const AdArgs&) {
                std::lock_guard l(m);
                notices.push_back(n);
                threads.push_back(std::this_thread::get_id());
            });
    }
    // Returns a copy made under the lock, so the caller can compare it while the worker is free to
    // add more. The tests read it straight after Pump and so rely on Pump having the due notices
    // delivered before it returns.
    std::vector<AdNotice> Got() {
        std::lock_guard l(m);
        return notices;
    }
};

// The complete sequences compared below cover just the notices in this list; one that is not
// hooked would pass unnoticed.
const std::initializer_list<AdNotice> kAll = {AdNotice::Loaded, AdNotice::FailedToLoad, AdNotice::Opened,
                                              AdNotice::Started, AdNotice::Rewarded, AdNotice::Closed,
                                              AdNotice::LeftApplication};

TEST(ServicesAdmob, LoadNoticeComesAfterTheLatencyOnTheWorkerThread) {
    SimAdmob net(Exact(1, 1.5), Exact(1, 1), Exact(1, 1), 1);
    auto ad = net.CreateInterstitial("unit");
    Recorder r;
    r.Hook(*ad, kAll);
    // Pump takes an absolute time, not a step. This call sets the clock to 10, so a load with a
    // latency of 1.5 is due at 11.5: still silent at 11.49 and delivered at exactly 11.5.
    net.Pump(10);
    ad->LoadAd({});
    net.Pump(11.49);
    EXPECT_TRUE(r.Got().empty());
    EXPECT_FALSE(ad->IsLoaded());
    net.Pump(11.5);
    ASSERT_EQ(r.Got(), std::vector<AdNotice>{AdNotice::Loaded});
    // Handlers for this network do not run on the thread that pumps, so game code hooked to them
    // has to hand its work over or lock.
    EXPECT_NE(r.threads[0], std::this_thread::get_id());
    EXPECT_TRUE(ad->IsLoaded());
}

TEST(ServicesAdmob, FailuresComeFirstThenTheFillRateDecides) {
    AdBehaviour b = Exact(1, 0);
    b.loadFailures = 2;
    // The first behaviour governs interstitials and the second the rewarded video. The
    // interstitial has two forced failures and then a fill rate of 1, giving fail, fail, loaded;
    // the rewarded video has no forced failures but a fill rate of 0, so its single load fails by
    // the rate alone.
    SimAdmob net(b, Exact(0, 0), Exact(1, 0), 1);
    auto ad = net.CreateInterstitial("unit");
    Recorder r;
    r.Hook(*ad, kAll);
    for (int i = 0; i < 3; ++i) {
        ad->LoadAd({});
        // Pumping inside the loop settles one request before the next is made, so the three
        // results come from three separate loads.
        net.Pump(i);
    }
    EXPECT_EQ(r.Got(), (std::vector<AdNotice>{AdNotice::FailedToLoad, AdNotice::FailedToLoad, AdNotice::Loaded}));
    Recorder rv;
    rv.Hook(net.RewardBasedVideo(), kAll);
    net.RewardBasedVideo().LoadAd({}, "u");
    net.Pump(5);
    EXPECT_EQ(rv.Got(), std::vector<AdNotice>{AdNotice::FailedToLoad}) << "fill rate 0 never fills";
}

TEST(ServicesAdmob, DestroyedAdvertSendsNothingMore) {
    SimAdmob net(Exact(1, 1), Exact(1, 1), Exact(1, 1), 1);
    auto ad = net.CreateInterstitial("unit");
    Recorder r;
    r.Hook(*ad, kAll);
    ad->LoadAd({});
    // The handle is destroyed while its load is still pending, and the pump then goes well past
    // the latency of 1. The second LoadAd checks that a destroyed handle also stays silent when it
    // is asked to load again.
    ad->Destroy();
    net.Pump(5);
    EXPECT_TRUE(r.Got().empty());
    EXPECT_TRUE(ad->IsDestroyed());
    ad->LoadAd({});
    net.Pump(10);
    EXPECT_TRUE(r.Got().empty());
}

// The expected list starts at Opened; the test drops the Loaded notice from what it recorded
// before comparing.
struct ShowCase {
    AdFormat format;
    ViewerBehaviour viewer;
    std::vector<AdNotice> expected;
};

TEST(ServicesAdmob, ShownAdvertSendsItsNoticesInOrder) {
    const ShowCase cases[] = {
        {AdFormat::RewardedVideo, ViewerBehaviour::WatchToEnd,
         {AdNotice::Opened, AdNotice::Started, AdNotice::Rewarded, AdNotice::Closed}},
        {AdFormat::RewardedVideo, ViewerBehaviour::CloseEarly, {AdNotice::Opened, AdNotice::Started, AdNotice::Closed}},
        {AdFormat::RewardedVideo, ViewerBehaviour::LeaveApp,
         {AdNotice::Opened, AdNotice::Started, AdNotice::LeftApplication, AdNotice::Closed}},
        {AdFormat::Interstitial, ViewerBehaviour::WatchToEnd, {AdNotice::Opened, AdNotice::Closed}},
        {AdFormat::Interstitial, ViewerBehaviour::CloseEarly, {AdNotice::Opened, AdNotice::Closed}},
        {AdFormat::Interstitial, ViewerBehaviour::LeaveApp, {AdNotice::Opened, AdNotice::LeftApplication}},
    };
    for (const ShowCase& c : cases) {
        SimAdmob net(Exact(1, 0, c.viewer), Exact(1, 0, c.viewer), Exact(1, 0), 1);
        // Stays null for the rewarded video and so doubles as the switch between the two formats
        // below. For an interstitial it also keeps the handle alive behind the plain pointer.
        std::shared_ptr<InterstitialAd> inter;
        AdHandle* ad;
        if (c.format == AdFormat::Interstitial) {
            inter = net.CreateInterstitial("u");
            ad = inter.get();
        } else {
            ad = &net.RewardBasedVideo();
        }
        Recorder r;
        r.Hook(*ad, kAll);
        if (inter) inter->LoadAd({}); else net.RewardBasedVideo().LoadAd({}, "u");
        net.Pump(0);
        ASSERT_TRUE(ad->IsLoaded());
        if (inter) inter->Show(); else net.RewardBasedVideo().Show();
        // Showing uses up the load at once, before any pump, so the same load cannot be shown
        // twice.
        EXPECT_FALSE(ad->IsLoaded());
        ASSERT_TRUE(net.Showing());
        // Running to 6 passes both the early close at 2 and the full watch at 5. Steps of 0.5 are
        // exact in binary, so the clock lands on those times without drift.
        for (double t = 0; t <= 6; t += 0.5) net.Pump(t);
        std::vector<AdNotice> got = r.Got();
        got.erase(got.begin());  // the load
        EXPECT_EQ(got, c.expected) << FormatName(c.format) << " " << ViewerName(c.viewer);
        // Checked apart from the notices because an interstitial whose viewer leaves the app ends
        // without a Closed notice, yet must still free the screen.
        EXPECT_FALSE(net.Showing());
    }
}

TEST(ServicesAdmob, ShowingWhatIsNotLoadedDoesNothing) {
    SimAdmob net(Exact(1, 5), Exact(1, 5), Exact(1, 5), 1);
    Recorder r;
    r.Hook(net.RewardBasedVideo(), kAll);
    // No load was ever requested, so this show is dropped: it opens nothing, sends no notice and
    // does not raise the show counter.
    net.RewardBasedVideo().Show();
    net.Pump(1);
    EXPECT_TRUE(r.Got().empty());
    EXPECT_EQ(net.Counters().shows, 0);
}

// In a window the card counts down; its end grants the reward; the close button closes it.
TEST(ServicesAdmob, InteractiveCardCountsDownAndWaitsForClose) {
    SimAdmob net(Exact(1, 0), Exact(1, 0), Exact(1, 0), 1);
    net.SetInteractive(true);
    Recorder r;
    r.Hook(net.RewardBasedVideo(), kAll);
    net.RewardBasedVideo().LoadAd({}, "u");
    net.Pump(0);
    net.RewardBasedVideo().Show();
    net.Pump(1);
    ASSERT_TRUE(net.Showing());
    // The video was shown at time 0 and lasts 5 seconds, so at time 1 there are 4 left.
    EXPECT_DOUBLE_EQ(net.Showing()->remaining, 4.0);
    EXPECT_EQ(net.Showing()->format, AdFormat::RewardedVideo);
    // Time 5 is the end of the countdown. The reward is granted here and not at the close, which
    // is why it comes before Closed in the final list.
    net.Pump(5);
    EXPECT_TRUE(net.Showing()->rewardGranted);
    net.Pump(60);
    ASSERT_TRUE(net.Showing()) << "stays up until closed";
    net.CloseShowing();
    // The clock does not move, but this pump is still needed: closing takes the card away, and the
    // Closed notice is delivered by the pump that follows.
    net.Pump(60);
    EXPECT_FALSE(net.Showing());
    EXPECT_EQ(r.Got(), (std::vector<AdNotice>{AdNotice::Loaded, AdNotice::Opened, AdNotice::Started, AdNotice::Rewarded,
                                              AdNotice::Closed}));
}

TEST(ServicesAdmob, InteractiveCardClosedEarlyGivesNoReward) {
    SimAdmob net(Exact(1, 0), Exact(1, 0), Exact(1, 0), 1);
    net.SetInteractive(true);
    Recorder r;
    r.Hook(net.RewardBasedVideo(), kAll);
    net.RewardBasedVideo().LoadAd({}, "u");
    net.Pump(0);
    net.RewardBasedVideo().Show();
    net.Pump(1);
    // Closed at 1 second of 5, before the reward is granted. The list must then go from Started
    // straight to Closed.
    net.CloseShowing();
    net.Pump(10);
    EXPECT_EQ(r.Got(), (std::vector<AdNotice>{AdNotice::Loaded, AdNotice::Opened, AdNotice::Started, AdNotice::Closed}));
}

// A load asked for while the rewarded video is on screen (a second Watch) must not take the
// shown video's reward or close with it, in a window or headless.
TEST(ServicesAdmob, LoadDuringTheShowKeepsItsRewardAndClose) {
    for (bool interactive : {true, false}) {
        // The rewarded video has a latency of 1 here so that the second load lands in the middle
        // of the show. It is shown at 1 and due to end at 6; the load asked for at 2 arrives at 3,
        // which puts the second Loaded between Started and Rewarded.
        SimAdmob net(Exact(1, 0), Exact(1, 1), Exact(1, 0), 1);
        net.SetInteractive(interactive);
        Recorder r;
        r.Hook(net.RewardBasedVideo(), kAll);
        net.RewardBasedVideo().LoadAd({}, "u");
        net.Pump(1);
        net.RewardBasedVideo().Show();
        net.Pump(2);
        net.RewardBasedVideo().LoadAd({}, "u");
        for (double t = 2; t <= 8; t += 0.5) net.Pump(t);
        // In a window nothing ends the show by itself, so the test closes the card. Headless, the
        // viewer's own ending at 6 has already done so inside the loop.
        if (interactive) {
            ASSERT_TRUE(net.Showing()) << "waits for the player";
            EXPECT_TRUE(net.Showing()->Closable());
            net.CloseShowing();
            net.Pump(8);
        }
        EXPECT_FALSE(net.Showing()) << (interactive ? "window" : "headless");
        EXPECT_EQ(r.Got(), (std::vector<AdNotice>{AdNotice::Loaded, AdNotice::Opened, AdNotice::Started,
                                                  AdNotice::Loaded, AdNotice::Rewarded, AdNotice::Closed}))
            << (interactive ? "window" : "headless");
        EXPECT_TRUE(net.RewardBasedVideo().IsLoaded()) << "the new load stands";
    }
}

// When the card can be closed, and what closing it then gives: the viewer's own ending is
// dropped, so exactly one close arrives.
TEST(ServicesAdmob, CardClosesWhenItsAdvertAllowsAndSendsOneClose) {
    // The time in closeAt is on the pump's clock, with the show starting at 0. closeInAtOne is the
    // wait left at time 1: an interstitial may be closed after 2 seconds, leaving 1, and a
    // rewarded video after 5, leaving 4.
    struct Case {
        AdFormat format;
        bool interactive;
        double closeAt;
        double closeInAtOne;
        std::vector<AdNotice> shown;
    };
    const Case cases[] = {
        {AdFormat::Interstitial, true, 2, 1, {AdNotice::Opened, AdNotice::Closed}},
        {AdFormat::RewardedVideo, true, 5, 4, {AdNotice::Opened, AdNotice::Started, AdNotice::Rewarded, AdNotice::Closed}},
        {AdFormat::RewardedVideo, true, 3, 4, {AdNotice::Opened, AdNotice::Started, AdNotice::Closed}},
        {AdFormat::RewardedVideo, false, 3, 4, {AdNotice::Opened, AdNotice::Started, AdNotice::Closed}},
        {AdFormat::Interstitial, false, 2, 1, {AdNotice::Opened, AdNotice::Closed}},
    };
    for (const Case& c : cases) {
        SimAdmob net(Exact(1, 0), Exact(1, 0), Exact(1, 0), 1);
        net.SetInteractive(c.interactive);
        std::shared_ptr<InterstitialAd> inter = net.CreateInterstitial("u");
        // Unlike in the earlier test, an interstitial is created for every case, so the format and
        // not the pointer decides which advert is used. The cast gives both branches the common
        // type AdHandle*.
        AdHandle* ad = c.format == AdFormat::Interstitial ? static_cast<AdHandle*>(inter.get()) : &net.RewardBasedVideo();
        Recorder r;
        r.Hook(*ad, kAll);
        if (inter && c.format == AdFormat::Interstitial) inter->LoadAd({}); else net.RewardBasedVideo().LoadAd({}, "u");
        net.Pump(0);
        if (c.format == AdFormat::Interstitial) inter->Show(); else net.RewardBasedVideo().Show();
        net.Pump(1);
        std::string what = std::string(FormatName(c.format)) + (c.interactive ? " window" : " headless");
        ASSERT_TRUE(net.Showing()) << what;
        EXPECT_DOUBLE_EQ(net.Showing()->closeIn, c.closeInAtOne) << what;
        EXPECT_FALSE(net.Showing()->Closable()) << what;
        // The pump must come before the close: with closeAt at 5 it is what grants the reward. The
        // cases closed at 3 are closed while the countdown is still running, which shows that
        // CloseShowing does not itself wait for Closable(); a caller that wants that rule has to
        // check it first.
        net.Pump(c.closeAt);
        net.CloseShowing();
        EXPECT_FALSE(net.Showing()) << "gone at once: " << what;
        // Runs past time 5, when the headless viewer would have finished by itself. A leftover
        // ending would show up here as a second Closed or a late Rewarded.
        for (double t = c.closeAt; t <= 10; t += 0.5) net.Pump(t);
        std::vector<AdNotice> got = r.Got();
        got.erase(got.begin());  // the load
        EXPECT_EQ(got, c.shown) << what;
    }
}

// An interstitial destroyed while on screen (a new request replaces it) stays up until its close
// and then goes: no card is left with nothing to close it.
TEST(ServicesAdmob, AdvertDestroyedOnScreenStillCloses) {
    SimAdmob net(Exact(1, 0), Exact(1, 0), Exact(1, 0), 1);
    net.SetInteractive(true);
    auto ad = net.CreateInterstitial("u");
    Recorder r;
    r.Hook(*ad, kAll);
    ad->LoadAd({});
    net.Pump(0);
    ad->Show();
    net.Pump(1);
    // Loaded and Opened were delivered by the earlier pumps, so they stay in the record. From here
    // the handle is silent, but the card belongs to the network and remains until it is closed.
    ad->Destroy();
    net.Pump(3);
    ASSERT_TRUE(net.Showing());
    net.CloseShowing();
    net.Pump(3);
    EXPECT_FALSE(net.Showing());
    // A second interstitial goes through load and show to check that the destroyed one no longer
    // blocks the screen. The recorder is not hooked to it, so its notices do not appear in the
    // final list.
    auto next = net.CreateInterstitial("u");
    next->LoadAd({});
    net.Pump(4);
    next->Show();
    EXPECT_TRUE(net.Showing()) << "the network shows again";
    EXPECT_EQ(r.Got(), (std::vector<AdNotice>{AdNotice::Loaded, AdNotice::Opened})) << "nothing for a destroyed handle";
}

// ---------------- video-ad network ----------------

TEST(ServicesVideo, PlacementsBecomeReadyAfterInitialisationAndLatency) {
    // The flag after the behaviour says whether the network is supported. Loading starts by itself
    // at Initialize, with no request per placement, so with a latency of 2 both placements are
    // still waiting at 1.9 and ready at 2. A placement that was not listed is never ready.
    SimVideoAds net(Exact(1, 2), true, "video", {"video", "rewardedVideo"}, 1);
    EXPECT_FALSE(net.IsReady("rewardedVideo"));
    net.Initialize("g", true);
    EXPECT_TRUE(net.TestMode());
    net.Pump(1.9);
    EXPECT_FALSE(net.IsReady());
    net.Pump(2);
    EXPECT_TRUE(net.IsReady());
    EXPECT_TRUE(net.IsReady("rewardedVideo"));
    EXPECT_FALSE(net.IsReady("nowhere"));
}

TEST(ServicesVideo, UnsupportedNetworkNeverInitialises) {
    // With a full fill rate and no latency, the support flag is the one thing left that can keep
    // this network from becoming ready.
    SimVideoAds net(Exact(1, 0), false, "video", {"video"}, 1);
    net.Initialize("g", false);
    net.Pump(10);
    EXPECT_FALSE(net.IsInitialized());
    EXPECT_FALSE(net.IsReady());
}

TEST(ServicesVideo, ShowEndsWithTheViewersResultInThePump) {
    const std::pair<ViewerBehaviour, ShowResult> cases[] = {{ViewerBehaviour::WatchToEnd, ShowResult::Finished},
                                                            {ViewerBehaviour::CloseEarly, ShowResult::Skipped},
                                                            {ViewerBehaviour::LeaveApp, ShowResult::Failed}};
    for (auto [viewer, want] : cases) {
        SimVideoAds net(Exact(1, 0, viewer), true, "video", {"video", "rewardedVideo"}, 1);
        net.Initialize("g", false);
        net.Pump(0);
        // No lock is needed here, unlike in Recorder: this network calls back on the thread that
        // pumps, which the thread id check below confirms. The callback holds references to both
        // locals, so they must outlive the show.
        std::vector<ShowResult> got;
        std::thread::id on;
        net.Show("rewardedVideo", {[&](ShowResult r) {
                     got.push_back(r);
                     on = std::this_thread::get_id();
                 }});
        EXPECT_FALSE(net.IsReady("rewardedVideo"));
        EXPECT_TRUE(got.empty()) << "nothing before the pump";
        for (double t = 0; t <= 6; t += 0.25) net.Pump(t);
        EXPECT_EQ(got, std::vector<ShowResult>{want}) << ViewerName(viewer);
        EXPECT_EQ(on, std::this_thread::get_id());
        // The show used up the placement, and no new load was requested; the network refills it by
        // itself once the show has ended.
        EXPECT_TRUE(net.IsReady("rewardedVideo")) << "reloaded after the show";
    }
}

// Closed by the player, a rewarded video counts as finished only once it has played to its end;
// a plain video can be closed like an interstitial. Headless too, where the viewer's own ending
// then gives way.
TEST(ServicesVideo, ClosingTheCardEndsTheShow) {
    struct Case {
        std::string placement;
        bool interactive;
        double closeAt;
        double closeInAtStart;
        ShowResult want;
    };
    // A rewarded video closed at 5 has played to its end and counts as Finished, while at 3 it is
    // Skipped. The plain video may be closed after 2 seconds, but that is still short of its end,
    // so it too reports Skipped.
    const Case cases[] = {
        {"rewardedVideo", true, 5, 5, ShowResult::Finished},
        {"rewardedVideo", true, 3, 5, ShowResult::Skipped},
        {"rewardedVideo", false, 3, 5, ShowResult::Skipped},
        {"video", true, 2, 2, ShowResult::Skipped},
    };
    for (const Case& c : cases) {
        SimVideoAds net(Exact(1, 0), true, "video", {"video", "rewardedVideo"}, 1);
        net.SetInteractive(c.interactive);
        net.Initialize("g", false);
        net.Pump(0);
        std::vector<ShowResult> got;
        net.Show(c.placement, {[&](ShowResult r) { got.push_back(r); }});
        std::string what = c.placement + (c.interactive ? " window" : " headless");
        ASSERT_TRUE(net.Showing()) << what;
        EXPECT_DOUBLE_EQ(net.Showing()->closeIn, c.closeInAtStart) << what;
        net.Pump(c.closeAt);
        net.CloseShowing();
        EXPECT_FALSE(net.Showing()) << what;
        // Going on to 10 passes the natural end at 5, so a result sent twice, once for the close
        // and once for the viewer, would make the list too long.
        for (double t = c.closeAt; t <= 10; t += 0.5) net.Pump(t);
        EXPECT_EQ(got, std::vector<ShowResult>{c.want}) << what;
    }
}

TEST(ServicesVideo, ShowingWhatIsNotReadyFails) {
    SimVideoAds net(Exact(0, 0), true, "video", {"video"}, 1);
    std::vector<ShowResult> got;
    // Initialize was not called and the fill rate is 0, so the placement cannot be ready. The
    // caller still gets its callback, with Failed, and does not wait forever, but the attempt is
    // not counted as a show.
    net.Show("video", {[&](ShowResult r) { got.push_back(r); }});
    net.Pump(1);
    EXPECT_EQ(got, std::vector<ShowResult>{ShowResult::Failed});
    EXPECT_EQ(net.Shows(), 0);
    EXPECT_EQ(std::string(ShowResultName(ShowResult::Skipped)), "Skipped");
}

// ---------------- analytics ----------------

TEST(ServicesAnalytics, DeviceIdIsMadeOnceAndKept) {
    auto dir = TempDir("analytics-id");
    std::string id;
    {
        // The first client is gone before the second is made, so an equal id can only have come
        // from the data directory and not from memory.
        AnalyticsClient a(dir);
        id = a.GetDeviceId();
        EXPECT_EQ(id.size(), 32u);
        EXPECT_EQ(a.GetDeviceId(), id);
    }
    AnalyticsClient b(dir);
    EXPECT_EQ(b.GetDeviceId(), id);
    std::filesystem::remove_all(dir);
}

TEST(ServicesAnalytics, DamagedDeviceIdIsReplacedWithOneLine) {
    auto dir = TempDir("analytics-bad");
    { std::ofstream(dir / "device-id") << "not an id\n"; }
    LogCapture log;
    AnalyticsClient a(dir);
    std::string id = a.GetDeviceId();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(log.Count("device id file"), 1u);
    // A second client finding the same id proves that the replacement was written over the damaged
    // file and not just used for one run.
    AnalyticsClient b(dir);
    EXPECT_EQ(b.GetDeviceId(), id);
    std::filesystem::remove_all(dir);
}

TEST(ServicesAnalytics, ReportsAreQueuedAsJsonLinesWithoutTheKey) {
    Engine engine;
    auto dir = TempDir("analytics-queue");
    AnalyticsClient a(dir);
    a.OnStart("secret-product", "Google");
    // The quotes here and the line break in the screen title below must be escaped. An unescaped
    // line break would split one report over two lines and break the rule of one JSON object per
    // line.
    a.SetAccount("acc \"1\"");
    a.LogScreen("Menu\n");
    a.OnEnd();
    std::string q = ReadFile(a.QueueFile());
    std::vector<std::string> lines;
    std::istringstream in(q);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines, a.Reports());
    // The product key must not reach the disk in clear; the report carries its fingerprint
    // instead, which still lets reports of one product be grouped.
    EXPECT_EQ(q.find("secret-product"), std::string::npos);
    EXPECT_NE(lines[0].find("\"product\":\"" + AnalyticsClient::KeyFingerprint("secret-product") + "\""), std::string::npos);
    EXPECT_NE(lines[0].find("\"channel\":\"Google\""), std::string::npos);
    EXPECT_NE(lines[1].find(R"("account":"acc \"1\"")"), std::string::npos);
    EXPECT_NE(lines[2].find(R"("title":"Menu\n")"), std::string::npos);
    EXPECT_NE(lines[3].find("\"event\":\"end\""), std::string::npos);
    std::filesystem::remove_all(dir);
}

std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file, std::ios::binary);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// The queue is capped: the oldest reports go first and its first line counts what went, across
// runs and across a queue left too long by an older game.
TEST(ServicesAnalytics, TheQueueKeepsTheNewestReportsAndCountsWhatItDropped) {
    Engine engine;
    const size_t cap = AnalyticsClient::kMaxQueuedReports;
    auto dir = TempDir("analytics-cap");
    // The closing quote is part of the pattern, so a search for s6 does not also match s60.
    auto screen = [](size_t i) { return "\"title\":\"s" + std::to_string(i) + "\""; };
    {
        AnalyticsClient a(dir);
        // Sends s0 to s(cap + 4). The count line takes one of the cap lines, leaving cap - 1 for
        // reports, so cap + 5 - (cap - 1) = 6 are dropped: s0 to s5 go and s6 is the oldest one
        // left.
        for (size_t i = 0; i < cap + 5; ++i) a.LogScreen("s" + std::to_string(i));
        auto lines = Lines(a.QueueFile());
        ASSERT_EQ(lines.size(), cap);
        // Comparing rfind at position 0 with 0 tests that the line starts with this text.
        EXPECT_EQ(lines[0].rfind("{\"event\":\"dropped\",\"count\":6,", 0), 0u) << lines[0];
        EXPECT_NE(lines[1].find(screen(6)), std::string::npos) << lines[1];
        EXPECT_NE(lines.back().find(screen(cap + 4)), std::string::npos) << lines.back();
        EXPECT_EQ(a.Reports(), lines) << "in memory the same cap holds";
    }
    {
        AnalyticsClient next(dir);
        // The new client takes over the full queue with its count. One more report pushes out s6,
        // so the count goes on from 6 to 7 instead of starting again.
        next.OnEnd();
        auto lines = Lines(next.QueueFile());
        ASSERT_EQ(lines.size(), cap);
        EXPECT_EQ(lines[0].rfind("{\"event\":\"dropped\",\"count\":7,", 0), 0u) << lines[0];
        EXPECT_NE(lines[1].find(screen(7)), std::string::npos) << lines[1];
        EXPECT_NE(lines.back().find("\"event\":\"end\""), std::string::npos);
    }
    {
        // Truncating throws away the earlier queue and its count, leaving 3 * cap plain reports.
        // With the end report there are 3 * cap + 1, of which cap - 1 fit, so 2 * cap + 2 are
        // dropped and the oldest one left carries that same number, as numbering starts at 0. The
        // stream closes with its scope, so all is on disk before the next client reads it.
        std::ofstream old(dir / "analytics-queue.jsonl", std::ios::binary | std::ios::trunc);
        for (size_t i = 0; i < 3 * cap; ++i) old << "{\"event\":\"screen\",\"title\":\"old" << i << "\"}\n";
    }
    AnalyticsClient later(dir);
    later.OnEnd();
    auto lines = Lines(later.QueueFile());
    ASSERT_EQ(lines.size(), cap);
    EXPECT_EQ(lines[0].rfind("{\"event\":\"dropped\",\"count\":" + std::to_string(2 * cap + 2) + ",", 0), 0u)
        << lines[0];
    EXPECT_NE(lines[1].find("old" + std::to_string(2 * cap + 2)), std::string::npos) << lines[1];
    std::filesystem::remove_all(dir);
}

TEST(ServicesAnalytics, WithoutADataDirectoryEverythingStaysInMemory) {
    Engine engine;
    // An empty path turns storage off: the queue has no file name, while reports are still
    // collected and the device id stays the same for the life of the client.
    AnalyticsClient a("");
    a.OnStart("k", "Google");
    EXPECT_EQ(a.Reports().size(), 1u);
    EXPECT_TRUE(a.QueueFile().empty());
    EXPECT_EQ(a.GetDeviceId(), a.GetDeviceId());
}

}  // namespace
