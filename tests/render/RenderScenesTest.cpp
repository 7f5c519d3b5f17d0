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
#include "engine/platform/Desktop.h"
#include "engine/render/gl/Png.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/vehicle/Gauges.h"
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
    for (int n : {3, 10}) ExpectDrawnInRect(img, "LockClicked" + std::to_string(n), {{0.1f, 0.5f}, {0.9f, 0.5f}});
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

// A 4:3 window, the narrowest the game is laid out for.
class RenderScenesFourByThree : public RenderScenes {
protected:
    int WindowWidth() const override { return 800; }
    int WindowHeight() const override { return 600; }
};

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

// Pixels inside a rectangle that are nearly white, as the buttons' labels are drawn.
int WhitePixelsIn(const RgbaImage& img, Rect r) {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
            if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
            const uint8_t* p = img.At(x, img.height - 1 - y);
            n += p[0] > 200 && p[1] > 200 && p[2] > 200;
        }
    return n;
}

TEST_F(RenderScenes, TiltSteeringMovesTheBrakeWithItsLabel) {
    PlayLevel(1, {"ObjectiveOk", "SwitchSteer3"});
    RgbaImage img = Shoot("game_tilt");
    ExpectNotBlank(img);
    SceneObject* brake = Find("BreakPressed");
    ASSERT_TRUE(brake);
    Rect r = RectOf(brake)->ScreenRect();
    EXPECT_LT(r.x, 100.0f) << "tilt steering puts the brake at the bottom left";
    ExpectDrawnInRect(img, "BreakPressed", {{0.08f, 0.15f}, {0.92f, 0.85f}});
    // "BRAKE" is drawn inside the button, and nowhere left of it at the screen's edge.
    EXPECT_GT(WhitePixelsIn(img, {r.x + 4, r.y + 4, r.width - 8, r.height - 8}), 40);
    EXPECT_EQ(WhitePixelsIn(img, {0, r.y, r.x - 2, r.height}), 0);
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

}  // namespace
}  // namespace pg
