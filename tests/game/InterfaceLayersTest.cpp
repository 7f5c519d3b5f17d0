// What is drawn on top is what the player can press: in every scene and at three screen shapes,
// the topmost element drawn at a button's centre is the button or one of its own children, unless
// a dialog (its dimmer and all it holds) or the advert card lies over it, or a cover named here.
// The card's close is topmost in every scene.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/services/Services.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiLayers.h"
#include "game/scenes/Scenes.h"

namespace pg {
namespace {

struct ScreenShape {
    int width, height;
};
constexpr ScreenShape kShapes[] = {{1280, 720}, {2400, 1080}, {800, 600}};

// A full-screen element that takes the pointer and lets the scene show through: a dialog's
// dimmer, the card's (a menu's opaque backdrop is none).
bool IsDimmer(const UiLayer& l) {
    if (!l.blocksPointer || !l.graphic || l.graphic->DrawColor().a >= 1) return false;
    Rect r = RectOf(l.object)->ScreenRect();
    return r.x <= 0.5f && r.y <= 0.5f && r.x + r.width >= Screen::Width() - 0.5f && r.y + r.height >= Screen::Height() - 0.5f;
}

class InterfaceLayers : public ::testing::Test {
protected:
    void TearDown() override { engine.reset(); }

    void Open(int scene, int level, ScreenShape shape) {
        engine.reset();
        engine = std::make_unique<Engine>();
        Screen::SetSize(shape.width, shape.height);
        RegisterGameScenes();
        Prefs::SetInt("levelno", level);
        Prefs::SetInt("unlocklevelno", 3);
        engine->Start(scene);
        // Past the menu's splash and every dialog's pop-in.
        engine->RunSeconds(3.0);
    }
    void Click(const std::string& name) {
        SceneObject* o = FindActive(name);
        ASSERT_TRUE(o) << name;
        Vec2 p = RectOf(o)->ScreenCenter();
        ASSERT_EQ(EventSystem::Raycast(p).handler, o) << name << " is covered";
        InputFeed::SetMousePosition(p);
        InputFeed::SetMouseButton(0, true);
        engine->Step(1.0 / 60);
        InputFeed::SetMouseButton(0, false);
        engine->RunSeconds(1.5);
    }
    static SceneObject* FindActive(const std::string& name) {
        for (Scene* s : Engine::Get().LoadedScenes()) {
            std::vector<SceneObject*> all;
            s->CollectObjects(all);
            for (SceneObject* o : all)
                if (o->Name() == name && o->ActiveInHierarchy() && !o->IsMarkedForDestroy()) return o;
        }
        return nullptr;
    }

    // Every active button whose centre shows something else than itself, with what covers it.
    static std::vector<std::string> UncoveredFaults(const std::set<std::pair<std::string, std::string>>& allowed) {
        std::vector<std::string> faults;
        const std::vector<UiLayer> layers = UiLayers::Build();
        for (Scene* s : Engine::Get().LoadedScenes()) {
            std::vector<Component*> comps;
            s->CollectComponents(comps);
            for (Component* c : comps) {
                auto* b = dynamic_cast<Button*>(c);
                if (!b || !b->IsLive()) continue;
                SceneObject& button = b->Owner();
                Vec2 p = RectOf(&button)->ScreenCenter();
                std::ostringstream where;
                where << button.Name() << " at (" << p.x << ", " << p.y << ") of " << Screen::Width() << "x" << Screen::Height();
                if (p.x < 0 || p.y < 0 || p.x > Screen::Width() || p.y > Screen::Height()) {
                    faults.push_back(where.str() + " lies off the screen");
                    continue;
                }
                const UiLayer* top = nullptr;
                const UiLayer* dimmer = nullptr;
                for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
                    if (!it->seen || !it->Contains(p)) continue;
                    if (!top) top = &*it;
                    // A dimmer above the button, or under the element on top (the dialog it belongs to).
                    if (!dimmer && IsDimmer(*it) && !button.transform.IsChildOf(it->object->transform)) dimmer = &*it;
                    if (it->object == &button) break;
                }
                if (!top || top->object->transform.IsChildOf(button.transform)) continue;
                if (dimmer && top->object->transform.IsChildOf(dimmer->object->transform)) continue;
                // Named after the control it belongs to, when it is part of one.
                SceneObject* cover = EventSystem::FindHandler(top->object, PointerEventType::PointerDown);
                if (!cover) cover = EventSystem::FindHandler(top->object, PointerEventType::PointerClick);
                const std::string coverName = cover ? cover->Name() : top->object->Name();
                if (allowed.count({button.Name(), coverName})) continue;
                faults.push_back(where.str() + " is covered by " + coverName);
            }
        }
        return faults;
    }

    // Whatever is drawn after a dialog's dimmer belongs to that dialog, or to a later one.
    static std::vector<std::string> DrawnOverDialogs() {
        std::vector<std::string> faults;
        const SceneObject* dialog = nullptr;
        for (const UiLayer& l : UiLayers::Build()) {
            if (!l.object || !l.seen) continue;
            if (IsDimmer(l)) {
                dialog = l.object;
                continue;
            }
            if (dialog && !l.object->transform.IsChildOf(dialog->transform))
                faults.push_back(l.object->Name() + " is drawn over " + dialog->Name());
        }
        return faults;
    }

    std::unique_ptr<Engine> engine;
};

// A locked level's tile lies under its lock, which takes the press and says so.
std::set<std::pair<std::string, std::string>> LockedTiles() {
    std::set<std::pair<std::string, std::string>> s;
    for (int i = 1; i <= 10; ++i) s.insert({"LevelSelect" + std::to_string(i), "LockClicked" + std::to_string(i)});
    return s;
}

struct SceneCase {
    const char* what;
    int scene;
    int level;
    std::vector<std::string> clicks;  // how the player gets there
};

const SceneCase kScenes[] = {
    {"main menu", kMainMenuScene, 1, {}},
    {"mode selection", kModeSelectionScene, 1, {}},
    {"level selection", kLevelSelectionScene, 1, {}},
    {"level 1 objective", kGameScene, 1, {}},
    {"level 1 driving", kGameScene, 1, {"ObjectiveOk", "SwitchSteer2"}},
    {"level 1 tool help", kGameScene, 1, {"ObjectiveOk", "SwitchSteer2", "SwitchControls"}},
    {"level 3 tool help", kGameScene, 3, {"ObjectiveOk", "SwitchSteer1"}},
};

TEST_F(InterfaceLayers, EveryButtonIsTopmostAtItsCentreUnlessADialogCoversIt) {
    for (const SceneCase& sc : kScenes)
        for (ScreenShape shape : kShapes) {
            SCOPED_TRACE(std::string(sc.what) + " at " + std::to_string(shape.width) + "x" + std::to_string(shape.height));
            Open(sc.scene, sc.level, shape);
            for (const std::string& c : sc.clicks) Click(c);
            EXPECT_EQ(UncoveredFaults(LockedTiles()), std::vector<std::string>{});
            EXPECT_EQ(DrawnOverDialogs(), std::vector<std::string>{});
        }
}

TEST_F(InterfaceLayers, TheAdvertCardIsOnTopOfEveryScene) {
    for (const SceneCase& sc : kScenes)
        for (ScreenShape shape : kShapes) {
            SCOPED_TRACE(std::string(sc.what) + " at " + std::to_string(shape.width) + "x" + std::to_string(shape.height));
            Open(sc.scene, sc.level, shape);
            for (const std::string& c : sc.clicks) Click(c);
            auto& admob = ads::Services::Get().Admob();
            ads::Services::Get().SetInteractive(true);
            auto ad = admob.CreateInterstitial("unit");
            ad->LoadAd({});
            engine->RunSeconds(admob.Behaviour(ads::AdFormat::Interstitial).loadLatency + 0.1);
            ad->Show();
            engine->RunSeconds(admob.Behaviour(ads::AdFormat::Interstitial).closeEarlySeconds + 0.1);
            SceneObject* close = FindActive("AdClose");
            ASSERT_TRUE(close);
            Vec2 p = RectOf(close)->ScreenCenter();
            auto drawn = UiLayers::At(p, false);
            ASSERT_FALSE(drawn.empty());
            EXPECT_TRUE(drawn.front().object->transform.IsChildOf(close->transform)) << drawn.front().object->Name();
            EXPECT_EQ(EventSystem::Raycast(p).handler, close);
            // Every other button lies under the card's dimmer.
            for (const std::string& fault : UncoveredFaults({})) ADD_FAILURE() << fault;
            Click("AdClose");
            EXPECT_FALSE(ads::Services::Get().Showing());
        }
}

}  // namespace
}  // namespace pg
