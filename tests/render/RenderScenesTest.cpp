// Each scene drawn off-screen through the real window, renderer and interface, written to PNG,
// and checked against plain facts of its layout: something drawn, sky above, ground below, and
// the dialogs and buttons where their rectangles say.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"
#include "engine/input/Input.h"
#include "engine/input/VirtualAxes.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/terrain/Terrain.h"
#include "engine/platform/Desktop.h"
#include "engine/render/Png.h"
#include "engine/services/Services.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "game/vehicle/Gauges.h"
#include "game/machines/Digg.h"
#include "game/machines/DumperToolWorking.h"
#include "game/machines/DumperTruckTasks.h"
#include "game/machines/ExcavatorDiging.h"
#include "game/scenes/Scenes.h"

namespace pg {
namespace {

namespace fs = std::filesystem;

struct Rgb {
    float r, g, b;
};

class RenderScenes : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        name_ = info->name();
        dataDir_ = fs::path(PG_RENDER_OUT) / ("data-" + name_);
        fs::remove_all(dataDir_);
        fs::create_directories(dataDir_);
        EngineConfig c;
        c.dataDir = dataDir_;
        c.seed = 7;
        c.headless = false;
        engine_ = std::make_unique<Engine>(c);
        RegisterGameScenes();
        if (WindowFromTheStart()) OpenWindow();
    }
    virtual bool WindowFromTheStart() const { return true; }
    void OpenWindow() {
        DesktopConfig dc;
        dc.window.width = WindowWidth();
        dc.window.height = WindowHeight();
        dc.audio = false;
        dc.input.deviceInput = false;  // only what the test feeds
        std::string error;
        desktop_ = Desktop::Open(*engine_, dc, error);
        ASSERT_TRUE(desktop_) << error;
    }
    void TearDown() override {
        if (engine_) engine_->Shutdown();
        desktop_.reset();
        engine_.reset();
    }

    virtual int WindowWidth() const { return 1280; }
    virtual int WindowHeight() const { return 720; }

    void Frames(int n) { engine_->RunFrames(n); }

    // The game scene at a level, past the controls named, clicked as a player would.
    void PlayLevel(int level, std::initializer_list<const char*> clicks) {
        Prefs::SetInt("levelno", level);
        engine_->Start(kGameScene);
        Frames(10);
        for (const char* c : clicks) Click(c);
        Frames(3);
    }

    RgbaImage Shoot(const std::string& file) {
        std::string path = (fs::path(PG_RENDER_OUT) / (file + ".png")).string(), error;
        RgbaImage img;
        EXPECT_TRUE(desktop_->Renderer().Screenshot(path, error)) << error;
        EXPECT_TRUE(ReadPng(path, img, error)) << error;
        return img;
    }

    static SceneObject* FindIn(SceneObject& o, const std::string& name) {
        if (o.Name() == name && o.ActiveInHierarchy()) return &o;
        for (Transform* c : o.transform.Children())
            if (SceneObject* f = FindIn(c->Owner(), name)) return f;
        return nullptr;
    }
    // An active object anywhere in the loaded scenes.
    static SceneObject* Find(const std::string& name) {
        for (Scene* s : Engine::Get().LoadedScenes())
            for (SceneObject* r : s->Roots())
                if (SceneObject* f = FindIn(*r, name)) return f;
        return nullptr;
    }

    // A press and release on the middle of an element, through the same input a player uses.
    void Click(const std::string& name) {
        SceneObject* o = Find(name);
        ASSERT_TRUE(o) << "no active " << name;
        Vec2 at = RectOf(o)->ScreenCenter();
        InputFeed::SetMousePosition(at);
        InputFeed::SetMouseButton(0, true);
        Frames(1);
        InputFeed::SetMouseButton(0, false);
        Frames(1);
    }

    // Pixel at a screen point (origin bottom-left, as the interface measures).
    static Rgb At(const RgbaImage& img, float x, float y) {
        int px = std::clamp(static_cast<int>(x), 0, img.width - 1);
        int py = std::clamp(img.height - 1 - static_cast<int>(y), 0, img.height - 1);
        const uint8_t* p = img.At(px, py);
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
    }

    // The element's image is drawn in its rectangle: at the given fractions of the rectangle
    // the picture shows the image's colour (for a see-through image, as far as its alpha says).
    void ExpectDrawnInRect(const RgbaImage& img, const std::string& name, std::initializer_list<Vec2> fractions) {
        SceneObject* o = Find(name);
        ASSERT_TRUE(o) << "no active " << name;
        Image* image = o->GetComponent<Image>();
        ASSERT_TRUE(image) << name << " has no image";
        ASSERT_TRUE(image->IsVisible()) << name << " is not visible";
        Rect r = RectOf(o)->ScreenRect();
        ASSERT_GT(r.width, 4) << name;
        ASSERT_GT(r.height, 4) << name;
        Color c = image->DrawColor();
        float slack = (1.0f - c.a) + 0.1f;
        for (Vec2 f : fractions) {
            Rgb p = At(img, r.x + f.x * r.width, r.y + f.y * r.height);
            EXPECT_NEAR(p.r, c.r * c.a, slack) << name << " at " << f.x << "," << f.y;
            EXPECT_NEAR(p.g, c.g * c.a, slack) << name << " at " << f.x << "," << f.y;
            EXPECT_NEAR(p.b, c.b * c.a, slack) << name << " at " << f.x << "," << f.y;
        }
    }

    // Not one flat colour: many distinct colours and some spread of brightness.
    void ExpectNotBlank(const RgbaImage& img) const {
        ASSERT_EQ(img.width, WindowWidth());
        ASSERT_EQ(img.height, WindowHeight());
        std::set<int> colours;
        double sum = 0, sum2 = 0;
        int n = 0;
        for (int y = 0; y < img.height; y += 7)
            for (int x = 0; x < img.width; x += 7) {
                const uint8_t* p = img.At(x, y);
                colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
                double l = 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
                sum += l;
                sum2 += l * l;
                ++n;
            }
        double sd = std::sqrt(sum2 / n - (sum / n) * (sum / n));
        EXPECT_GT(colours.size(), 20u);
        EXPECT_GT(sd, 8.0);
    }

    // Screen points no opaque interface element covers, in a band of the screen's height.
    static std::vector<Vec2> OpenPoints(float fromY, float toY) {
        std::vector<Rect> covered;
        std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
            if (!o.ActiveInHierarchy()) return;
            for (Graphic* g : o.GetComponents<Graphic>())
                if (g->IsVisible() && g->DrawColor().a > 0.6f) covered.push_back(g->GetRect()->ScreenRect());
            for (Transform* c : o.transform.Children()) walk(c->Owner());
        };
        for (Canvas* c : Canvas::Active()) walk(c->Owner());
        std::vector<Vec2> out;
        for (float y = fromY; y <= toY; y += 12)
            for (float x = 6; x < 1280; x += 24) {
                bool hidden = false;
                for (const Rect& r : covered) hidden = hidden || r.Contains({x, y});
                if (!hidden) out.push_back({x, y});
            }
        return out;
    }
    static bool SkyLike(Rgb p) { return p.b > p.r + 0.05f && p.b >= p.g; }

    // Pixels inside a screen rectangle whose every channel is at least `minimum` (0..255): the
    // light labels drawn on dark buttons.
    static int LightPixelsIn(const RgbaImage& img, Rect r, int minimum = 200) {
        int n = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
                if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
                const uint8_t* p = img.At(x, img.height - 1 - y);
                n += p[0] >= minimum && p[1] >= minimum && p[2] >= minimum;
            }
        return n;
    }

    // The top edge is sky and the lower band ground, wherever the interface leaves them open.
    void ExpectSkyAboveGroundBelow(const RgbaImage& img) {
        auto sky = OpenPoints(685, 715);
        auto ground = OpenPoints(5, 140);
        ASSERT_GT(sky.size(), 20u);
        ASSERT_GT(ground.size(), 20u);
        int skyHits = 0, groundHits = 0;
        for (Vec2 p : sky) skyHits += SkyLike(At(img, p.x, p.y));
        for (Vec2 p : ground) groundHits += !SkyLike(At(img, p.x, p.y));
        EXPECT_GT(skyHits, static_cast<int>(sky.size() * 8 / 10)) << "sky above";
        EXPECT_GT(groundHits, static_cast<int>(ground.size() * 8 / 10)) << "ground below";
    }

    // Every control of the three menus lies inside the window, and the corner buttons are drawn
    // where their rectangles say.
    void MenusInsideTheWindow() {
        struct Case {
            int scene, frames;
            std::vector<const char*> corners;
        };
        const std::vector<Case> cases = {{kMainMenuScene, 200, {"StoreBtn", "ExitBtn"}},  // past the splash
                                         {kModeSelectionScene, 60, {"Back", "OpenOtherLink"}},
                                         {kLevelSelectionScene, 60, {"BackClicked"}}};
        const float w = static_cast<float>(WindowWidth()), h = static_cast<float>(WindowHeight());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.scene);
            if (c.scene != cases.front().scene) {
                TearDown();
                SetUp();
            }
            engine_->Start(c.scene);
            Frames(c.frames);
            RgbaImage img = Shoot("menu_inside_" + std::to_string(c.scene) + "_" + std::to_string(WindowWidth()) + "x" +
                                  std::to_string(WindowHeight()));
            int buttons = 0;
            std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
                if (!o.ActiveInHierarchy()) return;
                if (o.GetComponent<Button>()) {
                    ++buttons;
                    Rect r = RectOf(&o)->ScreenRect();
                    EXPECT_GE(r.x, 0) << o.Name();
                    EXPECT_GE(r.y, 0) << o.Name();
                    EXPECT_LE(r.x + r.width, w) << o.Name();
                    EXPECT_LE(r.y + r.height, h) << o.Name();
                }
                for (Transform* ch : o.transform.Children()) walk(ch->Owner());
            };
            for (Canvas* canvas : Canvas::Active()) walk(canvas->Owner());
            EXPECT_GE(buttons, 3);
            for (const char* name : c.corners) ExpectDrawnInRect(img, name, {{0.06f, 0.5f}, {0.94f, 0.5f}});
        }
    }

    std::string name_;
    fs::path dataDir_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Desktop> desktop_;
};

TEST_F(RenderScenes, MainMenuAfterItsSplash) {
    engine_->Start(kMainMenuScene);
    Frames(200);  // the splash shows for 2.5 s
    RgbaImage img = Shoot("main_menu");
    ExpectNotBlank(img);
    ExpectDrawnInRect(img, "PlayClicked", {{0.12f, 0.5f}, {0.88f, 0.5f}});
    EXPECT_EQ(Find("splash"), nullptr) << "the splash is gone";
}

TEST_F(RenderScenes, ModeSelection) {
    engine_->Start(kModeSelectionScene);
    Frames(60);
    RgbaImage img = Shoot("mode_selection");
    ExpectNotBlank(img);
    ExpectDrawnInRect(img, "Career", {{0.1f, 0.5f}, {0.9f, 0.5f}});
    ExpectDrawnInRect(img, "Free", {{0.1f, 0.5f}, {0.9f, 0.5f}});
}

TEST_F(RenderScenes, LevelGridWithItsLocks) {
    Prefs::SetInt("unlocklevelno", 2);
    engine_->Start(kLevelSelectionScene);
    Frames(60);
    RgbaImage img = Shoot("level_selection");
    ExpectNotBlank(img);
    // Levels 1 and 2 are open; 3 onwards wear their locks.
    EXPECT_EQ(Find("LockClicked1"), nullptr);
    EXPECT_EQ(Find("LockClicked2"), nullptr);
    for (int n : {3, 10}) {
        ExpectDrawnInRect(img, "LockClicked" + std::to_string(n), {{0.1f, 0.5f}, {0.9f, 0.5f}});
        // The level's number, a narrow mark in the middle of its lock; "LOCKED" sits lower down.
        Rect r = RectOf(Find("LockClicked" + std::to_string(n)))->ScreenRect();
        Vec2 c = r.Center();
        EXPECT_GT(LightPixelsIn(img, {c.x - 30, c.y - 25, 60, 50}, 150), 30) << n;
        EXPECT_EQ(LightPixelsIn(img, {c.x - 75, c.y - 25, 40, 50}, 150), 0) << n;
        EXPECT_EQ(LightPixelsIn(img, {c.x + 35, c.y - 25, 40, 50}, 150), 0) << n;
    }
}

// A menu's dialog box hides the menu beneath it: inside the box the picture is the same with the
// menu's screen hidden, so no ghost of its words and buttons shows through.
TEST_F(RenderScenes, AMenusDialogBoxHidesTheMenuBeneathIt) {
    struct Case {
        int scene, frames;
        const char *screen, *opener;
    };
    for (Case c : {Case{kMainMenuScene, 200, "MainMenu", "ExitBtn"},
                   Case{kLevelSelectionScene, 60, "LevelSelection", "LockClicked3"}}) {
        SCOPED_TRACE(c.opener);
        if (c.scene != kMainMenuScene) {
            TearDown();
            SetUp();
        }
        Prefs::SetInt("unlocklevelno", 1);
        engine_->Start(c.scene);
        Frames(c.frames);
        Click(c.opener);
        Frames(5);
        SceneObject* box = Find("Box");
        SceneObject* screen = Find(c.screen);
        ASSERT_TRUE(box && screen);
        RgbaImage with = Shoot(std::string("menu_dialog_over_") + c.screen);
        screen->SetActive(false);
        Frames(1);
        RgbaImage without = Shoot(std::string("menu_dialog_over_") + c.screen + "_hidden");
        screen->SetActive(true);
        // Clear of the rounded corners, whose edges blend with what lies beneath.
        Rect r = RectOf(box)->ScreenRect();
        const float inset = std::min(r.width, r.height) * 0.2f;
        int looked = 0, differ = 0;
        for (float y = r.y + inset; y < r.y + r.height - inset; y += 2)
            for (float x = r.x + inset; x < r.x + r.width - inset; x += 2) {
                Rgb a = At(with, x, y), b = At(without, x, y);
                ++looked;
                differ += std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)}) > 1.5f / 255;
            }
        EXPECT_GT(looked, 1000);
        EXPECT_EQ(differ, 0) << "the menu shows through the box";
    }
}

TEST_F(RenderScenes, GameSceneAtTheStartOfLevelOne) {
    Prefs::SetInt("levelno", 1);
    engine_->Start(kGameScene);
    Frames(30);
    RgbaImage img = Shoot("game_level1");
    ExpectNotBlank(img);
    ExpectSkyAboveGroundBelow(img);
    // The objective dialog with its OK button, and the pedals of the driving controls.
    ExpectDrawnInRect(img, "ObjectiveOk", {{0.1f, 0.5f}, {0.9f, 0.5f}});
    ExpectDrawnInRect(img, "RacePressed", {{0.2f, 0.5f}, {0.8f, 0.5f}});
    ExpectDrawnInRect(img, "BreakPressed", {{0.2f, 0.5f}, {0.8f, 0.5f}});
}

TEST_F(RenderScenes, LevelThreeWithTheExcavatorToolControls) {
    Prefs::SetInt("levelno", 3);
    engine_->Start(kGameScene);
    Frames(10);
    Click("ObjectiveOk");
    Frames(90);  // the tool controls come 1 s after the objective is dismissed
    if (Find("HelpScreenCross")) Click("HelpScreenCross");
    Frames(5);
    RgbaImage img = Shoot("game_level3_tools");
    ExpectNotBlank(img);
    ExpectSkyAboveGroundBelow(img);
    EXPECT_EQ(Find("RacePressed"), nullptr) << "the driving pedals make way for the tools";
    ExpectDrawnInRect(img, "ExcavatorStickLeft", {{0.5f, 0.08f}, {0.08f, 0.5f}});
    ExpectDrawnInRect(img, "ExcavatorStickRight", {{0.5f, 0.08f}, {0.92f, 0.5f}});
}

// The advert card over the game scene: its dimmer covers everything, the mini-map included; the
// close button is drawn on top, where its rectangle says, once the advert can be closed.
TEST_F(RenderScenes, TheAdvertCardCoversTheGameWithItsCloseOnTop) {
    PlayLevel(1, {"ObjectiveOk", "SwitchSteer2"});
    SceneObject* map = Find("MiniMap");
    ASSERT_TRUE(map);
    const Rect mapRect = RectOf(map)->ScreenRect();
    auto& admob = ads::Services::Get().Admob();
    auto ad = admob.CreateInterstitial("unit");
    ad->LoadAd({});
    engine_->RunSeconds(admob.Behaviour(ads::AdFormat::Interstitial).loadLatency + 0.1);
    ad->Show();
    engine_->RunSeconds(admob.Behaviour(ads::AdFormat::Interstitial).closeEarlySeconds + 0.1);
    RgbaImage img = Shoot("game_advert_card");
    ExpectDrawnInRect(img, "AdCard", {{0.02f, 0.02f}, {0.98f, 0.3f}, {0.02f, 0.98f}, {0.5f, 0.05f}});
    ExpectDrawnInRect(img, "Panel", {{0.1f, 0.15f}, {0.9f, 0.85f}, {0.5f, 0.9f}});
    // The ring of the close and its dark cross.
    ExpectDrawnInRect(img, "AdClose", {{0.5f, 0.9f}, {0.1f, 0.5f}});
    ExpectDrawnInRect(img, "Cross", {{0.5f, 0.5f}});
    SceneObject* caption = Find("Caption");
    ASSERT_TRUE(caption);
    EXPECT_GT(LightPixelsIn(img, RectOf(caption)->ScreenRect()), 40) << "the card says what it is";
    // Where the mini-map was drawn the dimmer shows (away from the close).
    Rgb dim = At(img, mapRect.x + mapRect.width * 0.15f, mapRect.y + mapRect.height * 0.15f);
    EXPECT_LT(dim.r + dim.g + dim.b, 0.6f);
    Click("AdClose");
    Frames(2);
    EXPECT_FALSE(ads::Services::Get().Showing());
    RgbaImage after = Shoot("game_advert_closed");
    ExpectDrawnInRect(after, "RacePressed", {{0.2f, 0.5f}, {0.8f, 0.5f}});
}

// A 4:3 window, the narrowest the game is laid out for.
class RenderScenesFourByThree : public RenderScenes {
protected:
    int WindowWidth() const override { return 800; }
    int WindowHeight() const override { return 600; }
};

// A wide phone's shape (20:9), lower than the interface's 16:9.
class RenderScenesWide : public RenderScenes {
protected:
    int WindowWidth() const override { return 1280; }
    int WindowHeight() const override { return 576; }
};

// The menus at either shape: no control hangs off an edge, the corner buttons included.
TEST_F(RenderScenesFourByThree, TheMenusKeepEveryControlInsideTheWindow) { MenusInsideTheWindow(); }
TEST_F(RenderScenesWide, TheMenusKeepEveryControlInsideTheWindow) { MenusInsideTheWindow(); }

TEST_F(RenderScenesFourByThree, TheToolHelpShowsItsCloseOverTheMiniMap) {
    PlayLevel(2, {"ObjectiveOk", "SwitchSteer2", "SwitchControls"});  // with the mini-map, where the close sits
    RgbaImage img = Shoot("game_tool_help_800x600");
    ExpectNotBlank(img);
    SceneObject* close = Find("HelpScreenCross");
    ASSERT_TRUE(close);
    Rect r = RectOf(close)->ScreenRect();
    EXPECT_GE(r.x, 0);
    EXPECT_LE(r.x + r.width, 800.0f);
    EXPECT_LE(r.y + r.height, 600.0f);
    // The cross's strokes, where its rectangle says.
    ExpectDrawnInRect(img, "HelpScreenCross", {{0.5f, 0.5f}, {0.3f, 0.3f}, {0.7f, 0.7f}, {0.3f, 0.7f}, {0.7f, 0.3f}});
}

TEST_F(RenderScenes, TiltSteeringMovesTheBrakeWithItsLabel) {
    PlayLevel(1, {"ObjectiveOk"});
    // The TILT choice is an icon (an arc over a phone), not a blank tile.
    RgbaImage choice = Shoot("game_steering_choice");
    ExpectDrawnInRect(choice, "SwitchSteer3", {{0.5f, 0.91f}});
    SceneObject* tiltChoice = Find("SwitchSteer3");
    ASSERT_TRUE(tiltChoice);
    Rect t = RectOf(tiltChoice)->ScreenRect();
    for (Vec2 corner : {Vec2{0.08f, 0.08f}, Vec2{0.92f, 0.08f}})
        EXPECT_LT(At(choice, t.x + corner.x * t.width, t.y + corner.y * t.height).r, 0.5f) << "a blank tile fills its corners";
    Click("SwitchSteer3");
    Frames(3);
    RgbaImage img = Shoot("game_tilt");
    ExpectNotBlank(img);
    SceneObject* brake = Find("BreakPressed");
    ASSERT_TRUE(brake);
    Rect r = RectOf(brake)->ScreenRect();
    EXPECT_LT(r.x, 100.0f) << "tilt steering puts the brake at the bottom left";
    ExpectDrawnInRect(img, "BreakPressed", {{0.08f, 0.15f}, {0.92f, 0.85f}});
    // "BRAKE" is drawn inside the button, and nowhere left of it at the screen's edge.
    EXPECT_GT(LightPixelsIn(img, {r.x + 4, r.y + 4, r.width - 8, r.height - 8}), 40);
    EXPECT_EQ(LightPixelsIn(img, {0, r.y, r.x - 2, r.height}), 0);
}

TEST_F(RenderScenes, AtSpeedTheRevNeedleStandsOnTheDialsScale) {
    PlayLevel(1, {"ObjectiveOk", "SwitchSteer2"});
    SceneObject* go = Find("RacePressed");
    ASSERT_TRUE(go);
    InputFeed::SetMousePosition(RectOf(go)->ScreenCenter());
    InputFeed::SetMouseButton(0, true);
    Frames(150);
    RgbaImage img = Shoot("game_gauges_at_speed");
    InputFeed::SetMouseButton(0, false);
    ExpectNotBlank(img);
    auto* gui = [] {
        SceneObject* g = Find("Gauges");
        return g ? g->GetComponent<GUIController>() : nullptr;
    }();
    ASSERT_TRUE(gui);
    EXPECT_GT(gui->Rpm(), gui->maxRpm * 0.25f) << "the engine is working";
    EXPECT_GT(gui->Speed(), 5);
    SceneObject* dial = Find("Dial");
    SceneObject* needle = Find("NeedleImage");
    ASSERT_TRUE(dial && needle);
    Rect d = RectOf(dial)->ScreenRect();
    Vec2 c = d.Center();
    Rect local = RectOf(needle)->LocalRect();
    Vec3 tip = needle->transform.TransformPoint({local.x + local.width * 0.5f, local.y + local.height, 0});
    Vec2 v{tip.x - c.x, tip.y - c.y};
    float radius = d.width * 0.5f;
    // On the ticks, and pointing where the revs say on the drawn scale (not into its open bottom).
    EXPECT_GT(v.Length(), radius * 0.6f);
    EXPECT_LT(v.Length(), radius * 0.9f);
    float angle = std::atan2(v.y, v.x) * kRad2Deg;
    EXPECT_FALSE(angle < -45.0f && angle > -135.0f) << angle;
    float want = gui->NeedleAngle(gui->Rpm());
    float diff = std::remainder(angle - want, 360.0f);
    EXPECT_NEAR(diff, 0.0f, 3.0f);
    // The needle is drawn there: red half-way along it, the dial's dark backing opposite.
    Vec2 dir{v.x / v.Length(), v.y / v.Length()};
    Rgb on = At(img, c.x + dir.x * radius * 0.45f, c.y + dir.y * radius * 0.45f);
    EXPECT_GT(on.r, 0.6f);
    EXPECT_LT(on.g, 0.4f);
    Rgb off = At(img, c.x - dir.x * radius * 0.45f, c.y - dir.y * radius * 0.45f);
    EXPECT_LT(off.r - off.g, 0.2f);
}

// ---------------- the machines at work, seen from their default views ----------------

// Minutes of play drawn frame by frame would take longer than the play itself on a software
// renderer: the game runs undrawn until the moment of the picture, then the window opens on it.
class RenderWork : public RenderScenes {
protected:
    bool WindowFromTheStart() const override { return false; }
    void TearDown() override {
        VirtualAxes::Reset();
        RenderScenes::TearDown();
    }
    void Play(int level) {
        Prefs::SetInt("unlocklevelno", level);
        PlayLevel(level, {"ObjectiveOk"});
        Frames(90);
        DismissDialogs();
    }
    // The steering choice and the tools' help, whichever of them is up, one at a time.
    void DismissDialogs() {
        for (int i = 0; i < 4; ++i) {
            if (Find("SwitchSteer2"))
                Click("SwitchSteer2");
            else if (Find("HelpScreenCross"))
                Click("HelpScreenCross");
            else if (Find("ObjectiveOk"))
                Click("ObjectiveOk");
            Frames(5);
        }
    }
    void Hold(const std::string& axis, float value, double seconds) {
        VirtualAxes::Hold(axis, value);
        engine_->RunSeconds(seconds);
        VirtualAxes::Release(axis);
    }
    static SceneObject* Machine(int i) {
        return &SceneObject::Find("VehicleManager")->transform.GetChild(i)->Owner();
    }
    static SceneObject* Part(SceneObject* machine, const std::string& path) {
        Transform* t = machine->transform.Find(path);
        return t ? &t->Owner() : nullptr;
    }

    // Where a world point lands in the picture, when it is in front of the camera and on screen.
    static bool OnScreen(Vec3 world, Vec2& at) {
        Camera* cam = Camera::Main();
        if (!cam) return false;
        Vec3 p = cam->WorldToScreenPoint(world);
        at = {p.x, p.y};
        return p.z > 0.3f && p.x > 2 && p.y > 2 && p.x < 1278 && p.y < 718;
    }
    // Screen points no opaque interface element covers.
    static bool Open(Vec2 p) {
        bool hidden = false;
        std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
            if (!o.ActiveInHierarchy() || hidden) return;
            for (Graphic* g : o.GetComponents<Graphic>())
                if (g->IsVisible() && g->DrawColor().a > 0.3f && g->GetRect()->ScreenRect().Contains(p)) hidden = true;
            for (Transform* c : o.transform.Children()) walk(c->Owner());
        };
        for (Canvas* c : Canvas::Active()) walk(c->Owner());
        return !hidden;
    }
    // Points spread through a box part's mesh (at `inset` of its half size from the middle).
    static std::vector<Vec3> PointsIn(SceneObject* part, float inset) {
        std::vector<Vec3> out;
        Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (Vec3 p : part->GetComponent<MeshRenderer>()->mesh->positions) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        Vec3 mid = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f * inset;
        for (float x : {-1.0f, 0.0f, 1.0f})
            for (float y : {-1.0f, 0.0f, 1.0f})
                for (float z : {-1.0f, 0.0f, 1.0f})
                    out.push_back(part->transform.TransformPoint(mid + Vec3{x * half.x, y * half.y, z * half.z}));
        return out;
    }
    // Of the points on screen, at least four in five are under no interface element.
    static void ExpectMostlyOpen(const std::vector<Vec3>& points, const char* when) {
        int on = 0, open = 0;
        for (Vec3 w : points) {
            Vec2 p;
            if (!OnScreen(w, p)) continue;
            ++on;
            open += Open(p);
        }
        EXPECT_GE(on, 20) << when;
        EXPECT_GE(open * 5, on * 4) << when << ": " << open << " of " << on << " clear of the interface";
    }
    static float Diff(Rgb a, Rgb b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b); }

    // The part is seen: at the open, on-screen points in it the picture changes when the part is
    // hidden for a frame. Returns how many points were looked at.
    RgbaImage ShootWork(const std::string& file) {
        if (!desktop_) {
            OpenWindow();
            Frames(3);
        }
        return Shoot(file);
    }
    int ExpectSeen(SceneObject* part, const std::vector<Vec3>& points, const std::string& shot, float share = 0.7f) {
        Frames(1);  // the picture is the frame drawn last
        RgbaImage with = ShootWork(shot);
        std::vector<Vec2> at;
        for (Vec3 w : points) {
            Vec2 p;
            if (OnScreen(w, p) && Open(p)) at.push_back(p);
        }
        part->SetActive(false);
        Frames(1);
        RgbaImage without = ShootWork(shot + "_without");
        part->SetActive(true);
        int changed = 0;
        for (Vec2 p : at) changed += Diff(At(with, p.x, p.y), At(without, p.x, p.y)) > 0.12f;
        EXPECT_GE(at.size(), 4u) << part->Name() << " is off the picture or under the interface";
        EXPECT_GE(static_cast<float>(changed), share * static_cast<float>(at.size()))
            << part->Name() << " is hidden behind something";
        return static_cast<int>(at.size());
    }
};

TEST_F(RenderWork, TheExcavatorsDefaultViewShowsTheBucketGoingIntoTheGround) {
    Play(3);
    SceneObject* ex = Machine(1);
    SceneObject* bucket = Part(ex, "Base/BigArmMount/BigArm/SmallArmMount/SmallArm/ScoopMount/Scoop/ScoopMesh");
    ASSERT_TRUE(bucket);
    // How far the bucket's middle stands above the ground.
    auto clearance = [&] {
        float lo = 1e9f, hi = -1e9f;
        for (Vec3 p : PointsIn(bucket, 1.0f)) {
            float d = p.y - Terrain::ActiveTerrain()->SampleHeight(p);
            lo = std::min(lo, d), hi = std::max(hi, d);
        }
        return (lo + hi) * 0.5f;
    };
    // Big arm down until the bucket is half into the ground.
    VirtualAxes::Hold("Vertical1", -1);
    for (int i = 0; i < 300 && clearance() > 0.1f; ++i) Frames(1);
    VirtualAxes::Release("Vertical1");
    Frames(2);
    ASSERT_LE(clearance(), 0.15f);
    // The part of the bucket still above the ground.
    std::vector<Vec3> above;
    for (Vec3 p : PointsIn(bucket, 0.7f))
        if (p.y > Terrain::ActiveTerrain()->SampleHeight(p) + 0.1f) above.push_back(p);
    ASSERT_GE(above.size(), 4u);
    ExpectSeen(bucket, above, "work_excavator_digging");
    // The boom is in the picture too, its root behind the cab.
    SceneObject* boom = Part(ex, "Base/BigArmMount/BigArm/BigArmMesh");
    ExpectSeen(boom, PointsIn(boom, 0.6f), "work_excavator_boom", 0.5f);
}

TEST_F(RenderWork, ThreeScoopsLeaveAPitOfDugEarthInTheDefaultView) {
    Play(3);
    for (int scoop = 0; scoop < 3; ++scoop) {
        Hold("Vertical1", -1, 1.4 + 0.3 * scoop);
        Hold("Vertical", -1, 2.8);
        Hold("Vertical1", 1, 1.6 + 0.3 * scoop);
        Hold("Vertical", 1, 2.8);
    }
    Frames(10);
    Digg* digg = SceneObject::FindWithTag("terrain")->GetComponent<Digg>();
    DigExtent e = digg->Extent(0.05f);
    EXPECT_GE(e.area, 2.0f);
    EXPECT_GE(e.depth, 0.5f);
    EXPECT_LE(e.depth, 2.5f);
    // Samples dug deeper than 0.3 m, where the picture shows them past the machine.
    const TerrainData& d = *digg->tData;
    const float step = d.Size().x / static_cast<float>(d.HeightmapWidth() - 1);
    std::vector<Vec2> pit;
    for (int r = 0; r < d.HeightmapHeight(); ++r)
        for (int c = 0; c < d.HeightmapWidth(); ++c) {
            float low = (digg->saved.At(r, c) - d.GetHeight(c, r)) * d.Size().y;
            if (low < 0.3f) continue;
            Vec3 w{static_cast<float>(c) * step, d.GetHeight(c, r) * d.Size().y, static_cast<float>(r) * step};
            Vec2 p;
            if (OnScreen(w, p) && Open(p)) pit.push_back(p);
        }
    ASSERT_GE(pit.size(), 4u) << "the pit is off the picture or under the interface";
    Frames(1);
    RgbaImage img = ShootWork("work_pit_after_three_scoops");
    Machine(1)->SetActive(false);
    Frames(1);
    RgbaImage bare = ShootWork("work_pit_without_the_excavator");
    int open = 0, earth = 0;
    for (Vec2 p : pit) {
        Rgb a = At(img, p.x, p.y);
        if (Diff(a, At(bare, p.x, p.y)) > 0.12f) continue;  // behind the machine
        ++open;
        // Dug earth: brown, not the grass's green nor the track's grey.
        earth += a.r > a.g + 0.03f && a.g > a.b + 0.03f;
    }
    ASSERT_GE(open, 3) << "the machine hides the pit";
    EXPECT_GE(earth * 10, open * 7);
}

TEST_F(RenderWork, AFullBedShowsItsLoadInsideTheBed) {
    Play(4);  // the truck starts with a full bed
    SceneObject* truck = Machine(0);
    auto* tasks = truck->GetComponent<DumperTruckTasks>();
    SceneObject* sand = tasks->DumperSand.Get();
    ASSERT_TRUE(sand && sand->ActiveInHierarchy());
    Vec3 size = tasks->SandSize(), bed = tasks->bedSize;
    EXPECT_GT(size.y, 0.9f * bed.y);
    EXPECT_LE(size.x, bed.x);
    EXPECT_LE(size.y, bed.y);
    EXPECT_LE(size.z, bed.z);
    SceneObject* load = &sand->transform.GetChild(0)->Owner();
    // Its top, seen from behind and above.
    std::vector<Vec3> top;
    for (Vec3 p : PointsIn(load, 0.8f))
        if (load->transform.InverseTransformPoint(p).y > 0.1f) top.push_back(p);
    ExpectSeen(sand, top, "work_full_bed");
    // Drawn nowhere outside the bed: just past its walls the picture is the same with or without it.
    Frames(1);
    RgbaImage with = ShootWork("work_full_bed");
    sand->SetActive(false);
    Frames(1);
    RgbaImage without = ShootWork("work_full_bed_without");
    sand->SetActive(true);
    SceneObject* body = tasks->DumperSand->transform.Parent() ? &tasks->DumperSand->transform.Parent()->Owner() : nullptr;
    ASSERT_TRUE(body);
    int outside = 0, looked = 0;
    for (float x : {-1.25f, 1.25f})
        for (float z : {-3.0f, -1.85f, -0.7f}) {
            Vec2 p;
            if (!OnScreen(body->transform.TransformPoint({x, 0.6f, z}), p) || !Open(p)) continue;
            ++looked;
            outside += Diff(At(with, p.x, p.y), At(without, p.x, p.y)) > 0.12f;
        }
    EXPECT_GE(looked, 2);
    EXPECT_EQ(outside, 0);
}

TEST_F(RenderWork, TheTippedBodyShowsItsRamPinnedUnderItAndTheLoadOnTheFloor) {
    Play(4);
    // GO held on the buttons' steering, then it rolls into the goal zone.
    SceneObject* go = Find("RacePressed");
    ASSERT_TRUE(go);
    InputFeed::SetMousePosition(RectOf(go)->ScreenCenter());
    InputFeed::SetMouseButton(0, true);
    engine_->RunSeconds(4.0);
    InputFeed::SetMouseButton(0, false);
    engine_->RunSeconds(8.0);
    DismissDialogs();
    SceneObject* truck = Machine(0);
    auto* tool = truck->GetComponent<DumperToolWorking>();
    ASSERT_TRUE(tool);
    Hold("Vertical1", 1, 2.6);
    Frames(30);
    SceneObject* body = tool->dumperBack.Get();
    EXPECT_NEAR(body->transform.LocalEulerAngles().x, 55, 0.5f);
    SceneObject* bar = tool->dumperBackBar.Get();
    Vec3 end = bar->transform.TransformPoint({0, 0, -tool->dumperBackBarLength});
    EXPECT_NEAR(Distance(end, body->transform.TransformPoint(tool->dumperBackBarPin)), 0, 0.01f);
    ExpectSeen(body, PointsIn(&body->transform.Find("WallFront")->Owner(), 0.6f), "work_tipped_body");
    // The load, drained, lies on the floor of the raised body.
    SceneObject* load = &tool->dumperSand->transform.GetChild(0)->Owner();
    float bottom = 1e9f;
    for (Vec3 p : load->GetComponent<MeshRenderer>()->mesh->positions)
        bottom = std::min(bottom, body->transform.InverseTransformPoint(load->transform.TransformPoint(p)).y);
    EXPECT_NEAR(bottom, 0.11f, 0.02f);
}

TEST_F(RenderWork, GoalsStandOutWithBeamsAboveTheInterfaceFromEitherMachinesView) {
    // Level 1's goal lies 60 m ahead of the truck, level 2's 18 m ahead of the excavator.
    struct Case {
        int level;
        const char* drive;  // the control that drives the machine forward
    };
    for (Case c : {Case{1, "RacePressed"}, Case{2, "ExcavatorForward"}}) {
        SCOPED_TRACE(c.level);
        if (c.level != 1) {
            TearDown();
            SetUp();
        }
        Play(c.level);
        engine_->RunSeconds(3.0);  // every ray spawned and fading in and out
        SceneObject* goal = SceneObject::Find("LevelManager/Level" + std::to_string(c.level) + "/parking");
        ASSERT_TRUE(goal && goal->ActiveInHierarchy());
        // Points along every ray, from the ground up.
        auto along = [&] {
            std::vector<Vec3> out;
            for (Transform* child : goal->transform.Children())
                if (auto* line = child->Owner().GetComponent<LineRenderer>(); line && line->PositionCount() == 2) {
                    Vec3 from = line->GetPosition(0), to = line->GetPosition(1);
                    for (int i = 1; i < 20; ++i) out.push_back(from + (to - from) * (i / 20.0f));
                }
            return out;
        };
        ASSERT_GE(along().size(), 100u);
        // Most of what is on screen of the beams lies clear of the interface, at the start and
        // on the way there.
        ExpectMostlyOpen(along(), "at the start");
        SceneObject* drive = Find(c.drive);
        ASSERT_TRUE(drive);
        InputFeed::SetMousePosition(RectOf(drive)->ScreenCenter());
        InputFeed::SetMouseButton(0, true);
        engine_->RunSeconds(3.0);
        InputFeed::SetMouseButton(0, false);
        ASSERT_TRUE(goal->ActiveInHierarchy()) << "reached already";
        ExpectMostlyOpen(along(), "on the way");
        // Each ray fades in and out on its own, and they overlap: where they are, most of the
        // picture shows them.
        ExpectSeen(goal, along(), "work_goal_beams_level" + std::to_string(c.level), 0.6f);
    }
}

// F3 shows the frame rate in the top left, dark blue over the sky; it starts hidden.
TEST_F(RenderScenes, F3ShowsTheFrameRateInTheTopLeft) {
    PlayLevel(1, {"ObjectiveOk", "SwitchSteer2"});
    auto darkBlue = [](const RgbaImage& img) {
        int n = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 320; ++x) {
                const uint8_t* p = img.At(x, y);
                n += p[0] < 40 && p[1] < 40 && p[2] > 90;
            }
        return n;
    };
    Frames(2);
    EXPECT_EQ(darkBlue(Shoot("game_fps_hidden")), 0);
    InputFeed::SetKey(Key::F3, true);
    Frames(1);
    InputFeed::SetKey(Key::F3, false);
    Frames(3);
    EXPECT_GT(darkBlue(Shoot("game_fps_shown")), 40);
}

}  // namespace
}  // namespace pg
