#pragma once
// A menu-like scene holding the ad scheduler, with networks that behave exactly as told, rolls
// that come from a list and a floating message that only records.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/services/Services.h"
#include "game/ads/AdmobScript.h"
#include "game/ads/FwPlumeAds.h"
#include "game/ads/TalkingDataScript.h"

namespace pg::adstest {

inline ads::AdBehaviour Exact(float fill, double latency, ads::ViewerBehaviour viewer = ads::ViewerBehaviour::WatchToEnd,
                              double watch = 5.0) {
    ads::AdBehaviour b;
    b.fillRate = fill;
    b.loadLatency = latency;
    b.viewer = viewer;
    b.watchSeconds = watch;
    b.closeEarlySeconds = 2.0;
    return b;
}

class AdsFixture : public ::testing::Test {
protected:
    std::unique_ptr<Engine> engine;
    ads::AdsSettings settings;
    std::deque<int> rolls;  // empty: every roll is 0
    std::vector<int> rolled;
    std::vector<std::string> messages;
    std::function<void(const std::string&)> savedTextHook_;
    bool withScheduler = true;

    void SetUp() override {
        AdmobScript::ResetStatics();
        FwPlumeAds::ResetStatics();
        TalkingDataScript::ResetStatics();
        settings.interstitial = Exact(1, 1);
        settings.rewarded = Exact(1, 1);
        settings.banner = Exact(1, 1);
        settings.video = Exact(0, 1);  // the video network has nothing unless a test says so
        AdmobScript::s_roll = [this] {
            int r = 0;
            if (!rolls.empty()) {
                r = rolls.front();
                rolls.pop_front();
            }
            rolled.push_back(r);
            return r;
        };
        savedTextHook_ = AdmobScript::s_ShowTextHook;
        AdmobScript::s_ShowTextHook = [this](const std::string& t) { messages.push_back(t); };
    }
    void TearDown() override {
        engine.reset();
        AdmobScript::ResetStatics();
        AdmobScript::s_ShowTextHook = savedTextHook_;
    }

    // Scene 0 holds the scheduler (when asked); scene 1 is somewhere else to go.
    void Boot() {
        engine = std::make_unique<Engine>();
        ads::Services::Use(settings);
        bool sched = withScheduler;
        SceneManager::Register({0, "Menu", {[sched](Scene& s) {
                                    s.Create("Menu");
                                    if (sched) s.Create("AdmobScript")->AddComponent<AdmobScript>();
                                }}});
        SceneManager::Register({1, "Other", {[](Scene& s) { s.Create("Other"); }}});
        engine->Start(0);
    }

    AdmobScript& S() { return *AdmobScript::Instance; }
    ads::SimAdmob& Admob() { return ads::Services::Get().Admob(); }
    ads::SimVideoAds& Video() { return ads::Services::Get().VideoAds(); }
    void Frames(int n) { engine->RunFrames(n); }
    void Seconds(double s) { engine->RunSeconds(s); }
    double Real() const { return Time::RealtimeSinceStartup(); }
    // Runs frames until `done` holds (at most `limit` seconds); false if it never did.
    template <typename F>
    bool RunUntil(F done, double limit = 120) {
        for (int i = 0; i < static_cast<int>(limit * 60); ++i) {
            if (done()) return true;
            engine->Step(1.0 / 60.0);
        }
        return done();
    }
};

}  // namespace pg::adstest
