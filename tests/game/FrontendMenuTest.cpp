// The main menu: first-run settings, splash, switches, Play's wait and the settings panel, on the
// real scene 0.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ScriptDriver.h"
#include "engine/anim/Animator.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Controls.h"
#include "game/frontend/MainMenuScipt.h"
#include "game/levelflow/EventManager.h"
#include "game/scenes/Scenes.h"
#include "tests/game/FrontendTestSupport.h"

using namespace pg;

namespace {

// Plays the real menu scene the way a player would: tests invoke a button's onClick, step the
// engine by frames, then read preferences, object activity and animator parameters back. Open has
// to come first in a test, since every lookup resolves a path in the running scene. Active and Btn
// add the canvas name, so paths here start below MainMenuCanvas. The state that links one run to
// the next is the static splash flag, which outlives the engine, while preferences start empty
// with each new one.
class MainMenuTest : public FrontendFixture {
protected:
    // A new process: fresh preferences in memory and no splash shown yet.
    void Open(const std::vector<std::pair<std::string, int>>& stored = {}) {
        // The flag is static, so replacing the engine does not clear it. Without this reset, a
        // test that ran after one which saw the splash out would start with no splash.
        MainMenuScipt::isSplashShown = false;
        Fresh();
        // Goes after Fresh, which replaces the preferences, and before Start, so that the menu's
        // first run finds these keys already present and leaves them alone.
        for (auto& [k, v] : stored) Prefs::SetInt(k, v);
        engine->Start(kMainMenuScene);
        Frame();  // the menu's first run
    }
    // The cast is unchecked and relies on the name in the string matching the class. A null result
    // stays null, and CallOn turns it into false.
    MainMenuScipt* Menu() { return static_cast<MainMenuScipt*>(ScriptDriver::FindComponent("MainMenuScipt")); }
    bool Active(const std::string& path) { return IsActive("MainMenuCanvas/" + path); }
    Button* Btn(const std::string& path) { return ButtonAt("MainMenuCanvas/" + path); }
    // Pairs in the order transmission, sound, music, with the default state at the even index:
    // 0/1, 2/3, 4/5. The case table below indexes into this order. Activity is read through the
    // hierarchy, so all six are false while the settings panel is closed; call OpenSettings first.
    std::vector<bool> Indicators() {
        return {Active("SettingDialoge/Box/TransmissionNext/TAuto"), Active("SettingDialoge/Box/TransmissionNext/TManual"),
                Active("SettingDialoge/Box/SoundBtn/soundOn"), Active("SettingDialoge/Box/SoundBtn/soundOff"),
                Active("SettingDialoge/Box/MusicBtn/musicOn"), Active("SettingDialoge/Box/MusicBtn/musicOff")};
    }
    void OpenSettings() {
        Btn("MainMenu/SettingBtn")->onClick.Invoke();
        Frame();
    }
};

}  // namespace

TEST_F(MainMenuTest, AFreshInstallWritesTheDefaultsAndShowsTheSplashFor2Point5Seconds) {
    Open();
    // The fallback of -1 tells a missing key from a stored one. Sound and music default to 0, so a
    // fallback of 0 would pass even if nothing had been written.
    EXPECT_EQ(Prefs::GetInt("traction", -1), 1);
    EXPECT_EQ(Prefs::GetInt("sound", -1), 0);
    EXPECT_EQ(Prefs::GetInt("music", -1), 0);
    OpenSettings();
    EXPECT_EQ(Indicators(), (std::vector<bool>{true, false, true, false, true, false}));
    EXPECT_TRUE(Active("splash"));
    // Open and OpenSettings have used one frame each, so this ends near 2.33 s, and the next run
    // ends near 2.63 s. Both stay clear of the 2.5 s limit, so frame rounding cannot tip the
    // result.
    Run(2.3);
    EXPECT_TRUE(Active("splash"));
    // The flag is raised when the splash ends, not when it appears; the early-leave test below
    // depends on that.
    EXPECT_FALSE(MainMenuScipt::isSplashShown);
    Run(0.3);
    EXPECT_FALSE(Active("splash"));
    EXPECT_TRUE(MainMenuScipt::isSplashShown);
}

TEST_F(MainMenuTest, TheSplashShowsOncePerProcessAndAgainAfterLeavingEarly) {
    Open();
    Run(2.6);
    ASSERT_TRUE(MainMenuScipt::isSplashShown);
    // Back to the menu in the same process: no splash.
    LoadAndSettle(kModeSelectionScene);
    LoadAndSettle(kMainMenuScene);
    Run(0.2);
    EXPECT_FALSE(Active("splash"));

    // A new process shows it again; leaving before its end does not count it as shown.
    Open();
    EXPECT_TRUE(Active("splash"));
    Button* play = Btn("MainMenu/PlayClicked");
    play->onClick.Invoke();
    Run(1.0);  // the leave animation's wait is shorter than the splash
    ASSERT_EQ(SceneManager::ActiveSceneIndex(), kModeSelectionScene);
    // The menu was left about one second in, before the 2.5 s splash could finish and raise the
    // flag.
    EXPECT_FALSE(MainMenuScipt::isSplashShown);
    LoadAndSettle(kMainMenuScene);
    EXPECT_TRUE(Active("splash"));
}

TEST_F(MainMenuTest, StoredSettingsAreKeptAndOutOfRangeValuesShowTheDefaultIndicator) {
    struct Case {
        const char* key;
        int stored;
        const char* button;
        // indicator index in Indicators() of the "default" (auto/on) and the other one
        int defaultIndicator, otherIndicator;
        bool shownOtherAtStart;
        std::vector<int> storedAfterPresses;
        std::vector<bool> otherShownAfterPresses;
    };
    // Only the exact other value lights the other indicator: 2 for traction, 1 for sound and
    // music. Anything else shows the default. No case starts on the default value, so the first
    // press always writes it and the second writes the other: traction 5 shows auto, goes to 1 and
    // still shows auto, then goes to 2 and shows manual.
    const Case cases[] = {
        {"traction", 2, "TransmissionNext", 0, 1, true, {1, 2}, {false, true}},
        {"traction", 5, "TransmissionNext", 0, 1, false, {1, 2}, {false, true}},
        {"traction", 0, "TransmissionNext", 0, 1, false, {1, 2}, {false, true}},
        {"sound", 7, "SoundBtn", 2, 3, false, {0, 1}, {false, true}},
        {"sound", 1, "SoundBtn", 2, 3, true, {0, 1}, {false, true}},
        {"music", -3, "MusicBtn", 4, 5, false, {0, 1}, {false, true}},
        {"music", 1, "MusicBtn", 4, 5, true, {0, 1}, {false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " stored " + std::to_string(c.stored));
        Open({{c.key, c.stored}});
        EXPECT_EQ(Prefs::GetInt(c.key), c.stored) << "an existing key is never overwritten";
        OpenSettings();
        auto ind = Indicators();
        EXPECT_EQ(ind[c.otherIndicator], c.shownOtherAtStart);
        EXPECT_EQ(ind[c.defaultIndicator], !c.shownOtherAtStart);
        for (size_t i = 0; i < c.storedAfterPresses.size(); ++i) {
            // Made anew for each press, so the traction line found below belongs to this press and
            // not to an earlier one.
            LogCapture log;
            Btn(std::string("SettingDialoge/Box/") + c.button)->onClick.Invoke();
            EXPECT_EQ(Prefs::GetInt(c.key), c.storedAfterPresses[i]);
            ind = Indicators();
            EXPECT_EQ(ind[c.otherIndicator], c.otherShownAfterPresses[i]);
            EXPECT_EQ(ind[c.defaultIndicator], !c.otherShownAfterPresses[i]);
            if (std::string(c.key) == "traction") {
                EXPECT_TRUE(log.Contains("traction : " + std::to_string(c.storedAfterPresses[i])));
            }
        }
    }
}

TEST_F(MainMenuTest, PlayWaitsForTheLengthOfTheStatePlayingAtThePress) {
    // Two lengths show that the wait follows the animator state and is not a constant.
    for (float length : {0.6f, 2.0f}) {
        SCOPED_TRACE(length);
        Open();
        auto* anim = SceneObject::Find("MainMenuCanvas/MainMenu")->GetComponent<Animator>();
        // The length is changed on a copy, which is then given to this animator. That must happen
        // before the press, because the wait is taken from the state playing at that moment.
        auto c = std::make_shared<AnimatorController>(*anim->Controller());
        c->layers[0].states[0].length = length;
        anim->SetController(c);
        Button* play = Btn("MainMenu/PlayClicked");
        ClickCounter clicks;
        play->onClick.Invoke();
        EXPECT_EQ(clicks.count, 1);
        EXPECT_FLOAT_EQ(play->Owner().transform.LocalScale().x, 0.8f);
        EXPECT_TRUE(anim->GetBool("out"));
        // The wait is the state's length plus 0.1 s. For 0.6 the due time is 0.7 s: the menu is
        // still there at 0.65 and gone by 0.75.
        Run(length + 0.1 - 0.05);
        EXPECT_EQ(SceneManager::ActiveSceneIndex(), kMainMenuScene);
        Run(0.1);
        EXPECT_EQ(SceneManager::ActiveSceneIndex(), kModeSelectionScene);
    }
}

TEST_F(MainMenuTest, ClosingTheSettingsWaitsForThePanelStateAndAReopenDoesNotCancelIt) {
    Open();
    OpenSettings();
    SceneObject* panel = SceneObject::Find("MainMenuCanvas/SettingDialoge");
    auto* anim = panel->GetComponent<Animator>();
    EXPECT_TRUE(anim->GetBool("in"));
    EXPECT_FALSE(anim->GetBool("out"));
    // Gives the animator time to reach SettingIn, whose length sets the closing wait.
    Run(0.6);
    ASSERT_EQ(anim->GetCurrentAnimatorStateInfo(0).name, "SettingIn");
    // Read before the close press, which flips the parameters and so may move the animator to
    // another state.
    const float inLength = anim->GetCurrentAnimatorStateInfo(0).length;

    Btn("SettingDialoge/Box/SettingDialogeClose")->onClick.Invoke();
    EXPECT_FALSE(anim->GetBool("in"));
    EXPECT_TRUE(anim->GetBool("out"));
    Run(inLength * 0.5);
    EXPECT_TRUE(panel->ActiveSelf());
    Btn("MainMenu/SettingBtn")->onClick.Invoke();  // reopened while the close is pending
    // Adds up to the full length plus 0.05 s since the close press, so the panel goes off on the
    // first close's schedule although it was reopened halfway.
    Run(inLength * 0.5 + 0.05);
    EXPECT_FALSE(panel->ActiveSelf()) << "the pending deactivation still falls due";
}

TEST_F(MainMenuTest, WhichOperationsClick) {
    Open();
    SceneObject* rate = SceneObject::Find("MainMenuCanvas/MainMenu/OnBtnRateGame");
    struct Case {
        const char* op;
        OpArg arg;
        int clicks;
    };
    // Operations that act on a pressed object get the rate button as argument; the others get an
    // empty one. The order matters for the scale check after the loop: buttonUnPress runs before
    // MoreApps and feedBack, so it does not undo their effect.
    const Case cases[] = {
        {"ExitBtn", {}, 0},         {"OnBtnMoreGame", {}, 0},     {"OnBtnRateGame", {}, 0},
        {"buttonUnPress", rate, 0}, {"MoreApps", rate, 1},        {"feedBack", rate, 1},
        {"SettingBtn", {}, 1},      {"SettingDialogeClose", {}, 1}, {"TransmissionNext", {}, 1},
        {"SoundBtn", {}, 1},        {"MusicBtn", {}, 1},          {"ExitNo", {}, 1},
        {"OpenOtherLink", std::string("https://example.org/help"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        ClickCounter clicks;
        ASSERT_TRUE(CallOn(Menu(), "MainMenuScipt", c.op, c.arg));
        EXPECT_EQ(clicks.count, c.clicks);
    }
    // The pressed scale is set, not multiplied: two operations in a row on the same button leave
    // 0.8, not 0.64.
    EXPECT_FLOAT_EQ(rate->transform.LocalScale().x, 0.8f);
    CallOn(Menu(), "MainMenuScipt", "buttonUnPress", rate);
    EXPECT_FLOAT_EQ(rate->transform.LocalScale().x, 1.0f);
}

TEST_F(MainMenuTest, TheQuitDialogAsksFirst) {
    Open();
    Btn("MainMenu/ExitBtn")->onClick.Invoke();
    EXPECT_TRUE(Active("ExitDialoge"));
    EXPECT_FALSE(Application::QuitRequested());
    Btn("ExitDialoge/Box/ExitNo")->onClick.Invoke();
    EXPECT_FALSE(Active("ExitDialoge"));
    EXPECT_FALSE(Application::QuitRequested());
    // The dialog has to be opened again, as ExitNo closed it. No frame is stepped anywhere here,
    // so each press takes effect at once.
    Btn("MainMenu/ExitBtn")->onClick.Invoke();
    Btn("ExitDialoge/Box/ExitYes")->onClick.Invoke();
    EXPECT_TRUE(Application::QuitRequested());
}

TEST_F(MainMenuTest, TheRateAndMoreGamesButtonsOpenTheStoreLinks) {
    Open();
    std::vector<std::string> opened;
    Application::SetUrlOpener([&](const std::string& url) { opened.push_back(url); });
    Btn("MainMenu/OnBtnRateGame")->onClick.Invoke();
    Btn("MainMenu/OnBtnMoreGame")->onClick.Invoke();
    // The opener holds a reference to the local vector, so it is removed before that vector goes
    // out of scope.
    Application::SetUrlOpener(nullptr);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], "market://details?id=com.velkor.pitgrove3d");
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test.
    EXPECT_EQ(opened[1].rfind("https://", 0), 0u);
}
