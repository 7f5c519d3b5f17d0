// The mode screen and the level grid: choices, locks, and loading the game scene behind the bar,
// on the real scenes 1, 2 and 3.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "game/frontend/LevelSelectionScript.h"
#include "game/frontend/ModeSelection.h"
#include "game/frontend/SceneLoading.h"
#include "game/scenes/GameScene.h"
#include "tests/game/FrontendTestSupport.h"

using namespace pg;

// The bar shows progress / 0.9 held to 0..1, so it is full when progress reaches 0.9. For example
// 0.225 / 0.9 = 0.25, while 0.95 / 0.9 = 1.06 is cut to 1 and -0.1 is raised to 0.
TEST(LoadingBar, ShowsProgressOverPointNineClampedToOne) {
    struct Case {
        float progress, bar;
    };
    const Case cases[] = {{0.0f, 0.0f}, {0.225f, 0.25f}, {0.45f, 0.5f}, {0.675f, 0.75f}, {0.81f, 0.9f},
                          {0.9f, 1.0f}, {0.95f, 1.0f},   {1.0f, 1.0f},  {-0.1f, 0.0f}};
    for (const Case& c : cases) EXPECT_NEAR(LoadingBarValue(c.progress), c.bar, 1e-6f) << c.progress;
}

namespace {

// Drives one menu scene at a time: OpenScene starts it, Press fires a button, and Frame or Run
// lets the result happen. Pointers from Mode, Levels, Bar and ButtonAt belong to the scene that is
// up, so they must be fetched again after a scene change.
class MenusTest : public FrontendFixture {
protected:
    // The stored values go in after Fresh and before Start, so the scene's scripts find them from
    // their first frame on.
    void OpenScene(int index, const std::vector<std::pair<std::string, int>>& stored = {}) {
        Fresh();
        for (auto& [k, v] : stored) Prefs::SetInt(k, v);
        engine->Start(index);
        Frame();
    }
    // The lookup is by type name and the cast is unchecked, so the string and the cast type must
    // agree. A null result stays null through the cast.
    ModeSelection* Mode() { return static_cast<ModeSelection*>(ScriptDriver::FindComponent("ModeSelection")); }
    LevelSelectionScript* Levels() {
        return static_cast<LevelSelectionScript*>(ScriptDriver::FindComponent("LevelSelectionScript"));
    }
    // Fires onClick alone: onPress and onRelease stay silent, and no pointer is involved, so a
    // button behind another panel can be pressed too.
    void Press(const std::string& path) { ButtonAt(path)->onClick.Invoke(); }
    Slider* Bar(const std::string& canvas) { return At(canvas + "/loading/progressSlider")->GetComponent<Slider>(); }

    // Records every value the bar takes, up to the frame the old scene goes.
    void WatchBar(const std::string& canvas) {
        // Call this after OpenScene, because the slider belongs to that scene, and before the
        // press that starts the load, or the first values are missed.
        barValues.clear();
        Bar(canvas)->onValueChanged = [this](float v) { barValues.push_back(v); };
    }
    // Frames until scene 3 is in.
    void FollowLoad(int maxFrames = 20) {
        // Running out of frames is not reported here, so each caller checks the active scene
        // afterwards.
        for (int i = 0; i < maxFrames && SceneManager::ActiveSceneIndex() != kGameScene; ++i) Frame();
    }
    std::vector<float> barValues;
    // One build step of the game scene a frame: 0.9 * k / n, shown divided by 0.9.
    static std::vector<float> ExpectedBar() {
        // The count comes from the scene's own definition, so a new build step needs no change
        // here. Four steps would give 0.25, 0.5, 0.75, 1; the 0 the bar starts from is not a
        // change and is not listed.
        size_t n = GameSceneDefinition().steps.size();
        std::vector<float> v;
        for (size_t k = 1; k <= n; ++k) v.push_back(static_cast<float>(k) / static_cast<float>(n));
        return v;
    }
};

}  // namespace

TEST_F(MenusTest, CareerPlayWaitsOneSecondPerClipThenOpensTheLevelGrid) {
    OpenScene(kModeSelectionScene);
    EXPECT_FALSE(IsActive("ModeSelectionCanvas/ModeSelection/careerGlow"));
    EXPECT_FALSE(IsActive("ModeSelectionCanvas/ModeSelection/freeGlow"));
    ClickCounter clicks;
    Press("ModeSelectionCanvas/ModeSelection/Career");
    EXPECT_TRUE(IsActive("ModeSelectionCanvas/ModeSelection/careerGlow"));
    EXPECT_FALSE(Mode()->IsFree());
    auto* anim = At("ModeSelectionCanvas/ModeSelection")->GetComponent<Animator>();
    // The wait is one second per clip, so the times below hold only while this state has one clip.
    ASSERT_EQ(anim->GetCurrentAnimatorStateInfo(0).clipCount, 1);
    Press("ModeSelectionCanvas/ModeSelection/Play");
    EXPECT_EQ(clicks.count, 2);
    EXPECT_TRUE(anim->GetBool("out"));
    EXPECT_FALSE(IsActive("ModeSelectionCanvas/loading"));
    // This check comes at 0.95 s and the next at 1.05 s, on either side of the one-second wait.
    Run(0.95);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), kModeSelectionScene);
    Run(0.1);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), kLevelSelectionScene);
}

TEST_F(MenusTest, TheCareerWaitFollowsTheClipCountOfTheStatePlaying) {
    struct Case {
        int clips;
        int framesBefore;  // scene 1 still up after this many frames
    };
    // No clips means no wait, yet the press itself must not switch the scene, hence the check
    // after 0 frames. Two clips wait 2 s, which is 120 frames at 60 a second, between the checks
    // at 115 and 125.
    for (Case c : {Case{0, 0}, Case{2, 115}}) {
        SCOPED_TRACE(c.clips);
        OpenScene(kModeSelectionScene);
        auto* anim = At("ModeSelectionCanvas/ModeSelection")->GetComponent<Animator>();
        // The clip count is changed in a copy, so the controller the scene set up is left as it
        // was.
        auto ctl = std::make_shared<AnimatorController>(*anim->Controller());
        ctl->layers[0].states[0].clipCount = c.clips;
        anim->SetController(ctl);
        Press("ModeSelectionCanvas/ModeSelection/Play");
        engine->RunFrames(c.framesBefore);
        EXPECT_EQ(SceneManager::ActiveSceneIndex(), kModeSelectionScene);
        engine->RunFrames(10);
        EXPECT_EQ(SceneManager::ActiveSceneIndex(), kLevelSelectionScene);
    }
}

TEST_F(MenusTest, FreeStoresThirtyOneAndCareerDoesNotUndoIt) {
    // Starting from 4 shows that the 31 below was written by the Free button and was not there
    // before.
    OpenScene(kModeSelectionScene, {{"levelno", 4}});
    Press("ModeSelectionCanvas/ModeSelection/Free");
    EXPECT_EQ(Prefs::GetInt("levelno"), 31);
    EXPECT_TRUE(IsActive("ModeSelectionCanvas/ModeSelection/freeGlow"));
    EXPECT_FALSE(IsActive("ModeSelectionCanvas/ModeSelection/careerGlow"));
    // Career moves the glow and the choice but leaves levelno alone; it stays 31 until a level is
    // picked in the grid.
    Press("ModeSelectionCanvas/ModeSelection/Career");
    EXPECT_FALSE(IsActive("ModeSelectionCanvas/ModeSelection/freeGlow"));
    Press("ModeSelectionCanvas/ModeSelection/Play");
    Run(1.2);
    ASSERT_EQ(SceneManager::ActiveSceneIndex(), kLevelSelectionScene);
    EXPECT_EQ(Prefs::GetInt("levelno"), 31);

    // Back to the mode screen: the choice starts afresh.
    Press("LevelSelectionCanvas/LevelSelection/BackClicked");
    // The first frame carries out the scene change, and the second gives the new screen a frame of
    // its own before its state is read.
    Frame();
    Frame();
    ASSERT_EQ(SceneManager::ActiveSceneIndex(), kModeSelectionScene);
    EXPECT_FALSE(IsActive("ModeSelectionCanvas/ModeSelection/careerGlow"));
    EXPECT_FALSE(IsActive("ModeSelectionCanvas/ModeSelection/freeGlow"));
    EXPECT_FALSE(Mode()->IsFree());
}

TEST_F(MenusTest, FreeThenBackReturnsToTheMenuKeepingThirtyOne) {
    OpenScene(kModeSelectionScene);
    ClickCounter clicks;
    Press("ModeSelectionCanvas/ModeSelection/Free");
    Press("ModeSelectionCanvas/ModeSelection/Back");
    EXPECT_EQ(clicks.count, 2);
    // Back does not wait for a clip as Play does: one frame is enough.
    Frame();
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), kMainMenuScene);
    EXPECT_EQ(Prefs::GetInt("levelno"), 31);
}

TEST_F(MenusTest, FreePlayLoadsTheGameSceneBehindTheBarAndASecondPressStartsNothing) {
    OpenScene(kModeSelectionScene);
    Press("ModeSelectionCanvas/ModeSelection/Free");
    // The capture and the bar's watch both start before Play, so they cover the load from its
    // first step.
    LogCapture log;
    WatchBar("ModeSelectionCanvas");
    Press("ModeSelectionCanvas/ModeSelection/Play");
    EXPECT_TRUE(IsActive("ModeSelectionCanvas/loading"));
    EXPECT_TRUE(SceneManager::IsLoading());
    EXPECT_TRUE(At("ModeSelectionCanvas/ModeSelection")->GetComponent<Animator>()->GetBool("out"));
    Frame();
    // If this restarted the load, the log would say "replaced by" and the bar would take extra
    // values.
    Press("ModeSelectionCanvas/ModeSelection/Play");  // a second press during the load
    FollowLoad();
    ASSERT_EQ(SceneManager::ActiveSceneIndex(), kGameScene);
    // Pointwise also compares the lengths, so a skipped, repeated or misplaced value fails as well
    // as a wrong one.
    EXPECT_THAT(barValues, testing::Pointwise(testing::FloatNear(1e-5f), ExpectedBar()));
    EXPECT_FALSE(log.Contains("replaced by")) << "the second press must not restart the load";
    Frame();
    EXPECT_TRUE(log.Contains("level num : 31"));
}

TEST_F(MenusTest, TheLocksFollowTheHighestUnlockedLevel) {
    struct Case {
        const char* name;
        int unlocked;  // -1: no key
        // The level after the highest unlocked one: 3 unlocked gives 4. The grid ends at level 10,
        // so 11 means that nothing is locked.
        int firstLocked;
    };
    const Case cases[] = {{"fresh install", -1, 2}, {"three unlocked", 3, 4}, {"all done", 11, 11}, {"ten", 10, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::string, int>> stored;
        if (c.unlocked >= 0) stored.push_back({"unlocklevelno", c.unlocked});
        OpenScene(kLevelSelectionScene, stored);
        // Without a key the screen itself stores 1. The default of -1 here tells a missing key
        // from a stored value.
        EXPECT_EQ(Prefs::GetInt("unlocklevelno", -1), c.unlocked >= 0 ? c.unlocked : 1);
        for (int n = 1; n <= 10; ++n) {
            // Overlays count from 0 and levels from 1: level 4 has levelsLock/3.
            const std::string lock = "LevelSelectionCanvas/LevelSelection/levelsLock/" + std::to_string(n - 1);
            EXPECT_EQ(IsActive(lock), n >= c.firstLocked) << "level " << n;
            // A locked tile still says which level it is.
            std::vector<std::string> texts;
            // Reads the overlay's direct children in order, the number first, and does so for
            // hidden overlays too.
            for (Transform* child : At(lock)->transform.Children())
                if (Text* t = child->Owner().GetComponent<Text>()) texts.push_back(t->text);
            EXPECT_THAT(texts, testing::ElementsAre(std::to_string(n), "LOCKED")) << "level " << n;
        }
    }
}

TEST_F(MenusTest, ALockOverlayShowsTheDialogAndItsOkHidesIt) {
    OpenScene(kLevelSelectionScene);
    ClickCounter clicks;
    Press("LevelSelectionCanvas/LevelSelection/levelsLock/LockClicked5");
    EXPECT_EQ(clicks.count, 1);
    EXPECT_TRUE(IsActive("LevelSelectionCanvas/lockDialog"));
    EXPECT_FALSE(SceneManager::IsLoading());
    Press("LevelSelectionCanvas/lockDialog/Box/LockDialogeOkBtn");
    EXPECT_EQ(clicks.count, 2);
    EXPECT_FALSE(IsActive("LevelSelectionCanvas/lockDialog"));
}

TEST_F(MenusTest, LevelSelectStoresTheLevelBeforeTheLoadBeginsAndIgnoresASecondPick) {
    OpenScene(kLevelSelectionScene, {{"unlocklevelno", 5}});
    LevelSelectionScript* levels = Levels();
    ASSERT_NE(levels, nullptr);
    Button* four = ButtonAt("LevelSelectionCanvas/LevelSelection/LevelSelect4");
    ClickCounter clicks;
    // Press, release and click are fired one by one: the first two change the scale and together
    // make one click sound, and onClick makes the second.
    four->onPress.Invoke();
    EXPECT_FLOAT_EQ(four->Owner().transform.LocalScale().x, 0.8f);
    four->onRelease.Invoke();
    EXPECT_FLOAT_EQ(four->Owner().transform.LocalScale().x, 1.0f);
    EXPECT_EQ(clicks.count, 1);

    // The scene is not built yet when the level is already stored.
    WatchBar("LevelSelectionCanvas");
    // The game scene takes its level from levelno, so the value must be stored by the time this
    // call returns; stored later, the load could open another level.
    four->onClick.Invoke();
    EXPECT_EQ(clicks.count, 2);
    EXPECT_EQ(Prefs::GetInt("levelno"), 4);
    EXPECT_TRUE(SceneManager::IsLoading());
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), kLevelSelectionScene);
    EXPECT_TRUE(IsActive("LevelSelectionCanvas/loading"));
    EXPECT_FLOAT_EQ(Bar("LevelSelectionCanvas")->Value(), 0.0f);

    LogCapture log;
    Frame();
    Press("LevelSelectionCanvas/LevelSelection/LevelSelect2");
    EXPECT_EQ(Prefs::GetInt("levelno"), 4) << "a pick during the load changes nothing";
    FollowLoad();
    ASSERT_EQ(SceneManager::ActiveSceneIndex(), kGameScene);
    EXPECT_THAT(barValues, testing::Pointwise(testing::FloatNear(1e-5f), ExpectedBar()));
    Frame();
    EXPECT_TRUE(log.Contains("level num : 4"));
    EXPECT_FALSE(log.Contains("replaced by"));
}

TEST_F(MenusTest, ALockedLevelReachedAnotherWayIsStillLoaded) {
    OpenScene(kLevelSelectionScene);
    // LevelSelect does not look at the unlocked level: on a fresh install only level 1 is open,
    // yet 7 is stored and loaded.
    Levels()->LevelSelect(7);
    EXPECT_EQ(Prefs::GetInt("levelno"), 7);
    FollowLoad();
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), kGameScene);
}

TEST_F(MenusTest, BackFromTheGridShrinksItsButtonAndOpensTheModeScreen) {
    OpenScene(kLevelSelectionScene);
    ClickCounter clicks;
    Button* back = ButtonAt("LevelSelectionCanvas/LevelSelection/BackClicked");
    back->onClick.Invoke();
    EXPECT_EQ(clicks.count, 1);
    // Read before the next frame, which replaces the scene this button belongs to.
    EXPECT_FLOAT_EQ(back->Owner().transform.LocalScale().x, 0.8f);
    Frame();
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), kModeSelectionScene);
}

TEST_F(MenusTest, LoadLevelnewLoadsWithoutThePanelOrAClick) {
    OpenScene(kModeSelectionScene);
    ClickCounter clicks;
    // The operation is called by its name with the scene index 3, skipping Play and therefore its
    // panel and click sound.
    ASSERT_TRUE(CallOn(Mode(), "ModeSelection", "loadLevelnew", 3));
    EXPECT_EQ(clicks.count, 0);
    EXPECT_FALSE(IsActive("ModeSelectionCanvas/loading"));
    FollowLoad();
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), kGameScene);
}

// Every control of the three menus calls an operation that exists and takes what it is given.
TEST_F(MenusTest, EveryMenuBindingNamesARealOperation) {
    for (int index : {kMainMenuScene, kModeSelectionScene, kLevelSelectionScene}) {
        SCOPED_TRACE(index);
        OpenScene(index);
        std::vector<SceneObject*> objects;
        SceneManager::ActiveScene()->CollectObjects(objects);
        int bound = 0;
        for (SceneObject* o : objects) {
            Button* b = o->GetComponent<Button>();
            if (!b) continue;
            // Only onClick must be bound; onPress and onRelease may be empty.
            EXPECT_GT(b->onClick.Count(), 0u) << o->Name() << " does nothing";
            for (const UiEvent* ev : {&b->onClick, &b->onPress, &b->onRelease})
                for (const UiBinding& bind : ev->Bindings()) {
                    ++bound;
                    const OpEntry* e = OperationRegistry::Find(bind.type, bind.operation);
                    ASSERT_NE(e, nullptr) << o->Name() << ": " << bind.Describe();
                    SceneObject* target = bind.target.Get();
                    // A failed ASSERT leaves the test here, since the target is dereferenced just
                    // below.
                    ASSERT_NE(target, nullptr) << o->Name();
                    // The operation's type must also be on the target object: a registered
                    // operation is no use if no component there can run it.
                    bool hasType = false;
                    for (auto& c : target->Components()) hasType |= bind.type == c->TypeName();
                    EXPECT_TRUE(hasType) << o->Name() << ": " << bind.Describe();
                }
        }
        // Without a minimum, a scene that lost its buttons would pass, as the loop would have
        // nothing to check.
        EXPECT_GE(bound, 4);
        EXPECT_NE(ScriptDriver::FindComponent("SoundManager"), nullptr) << "every menu clicks";
    }
}

TEST_F(MenusTest, TheModeScreensLinkButtonClicksAndOpensItsLink) {
    OpenScene(kModeSelectionScene);
    std::vector<std::string> opened;
    Application::SetUrlOpener([&](const std::string& url) { opened.push_back(url); });
    ClickCounter clicks;
    Press("ModeSelectionCanvas/ModeSelection/OpenOtherLink");
    // The opener holds a reference to the local list, so it is removed before the ASSERT below,
    // which can leave the test early.
    Application::SetUrlOpener(nullptr);
    EXPECT_EQ(clicks.count, 1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://play.google.com/store/apps/details?id=com.velkor.pitgrove3d");
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), kModeSelectionScene);
}
