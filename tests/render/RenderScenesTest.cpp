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

    void Frames(int n) { engine_->RunFrames(n); }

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
    static void ExpectNotBlank(const RgbaImage& img) {
        ASSERT_EQ(img.width, 1280);
        ASSERT_EQ(img.height, 720);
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

}  // namespace
}  // namespace pg
