// The interface kit the scenes are built from: what a description leaves out, where its controls
// sit, what takes the pointer, and what its buttons call, through the real frame loop.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "game/scenes/InterfaceKit.h"

namespace pg {
namespace {

using namespace kit;

constexpr int kKitScene = 91;

// Records what its operations were called with.
class KitReceiver : public Behaviour {
    PG_COMPONENT(KitReceiver)
public:
    std::vector<std::string> calls;
    static void DeclareOperations(Operations<KitReceiver>& ops) {
        ops.Add("Plain", &KitReceiver::Plain);
        ops.Add("Down", &KitReceiver::Down);
        ops.Add("Up", &KitReceiver::Up);
    }
    void Plain() { calls.push_back("plain"); }
    void Down(int v) { calls.push_back("down " + std::to_string(v)); }
    void Up(bool v) { calls.push_back(v ? "up true" : "up false"); }
};

class KitTest : public ::testing::Test {
protected:
    void SetUp() override { engine = std::make_unique<Engine>(); }
    void TearDown() override { engine.reset(); }

    // Builds a scene with a canvas and whatever `fn` adds, and loads it.
    void Build(std::function<void(Scene&, SceneObject* canvas)> fn) {
        SceneManager::Register({kKitScene, "kit", {[fn](Scene& s) {
                                    EnsureUiRuntime(s);
                                    fn(s, CreateCanvas(s, "Canvas"));
                                }}});
        engine->Start(kKitScene);
    }
    void Step() { engine->Step(1.0 / 60); }
    void Click(Vec2 p) {
        InputFeed::SetMousePosition(p);
        InputFeed::SetMouseButton(0, true);
        Step();
        InputFeed::SetMouseButton(0, false);
        Step();
    }
    void ClickOn(SceneObject* o) { Click(RectOf(o)->ScreenCenter()); }

    std::unique_ptr<Engine> engine;
};

void ExpectSameRect(const Rect& a, const Rect& b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
    EXPECT_NEAR(a.width, b.width, 1e-3f) << what;
    EXPECT_NEAR(a.height, b.height, 1e-3f) << what;
}

// With no pivot given the rectangle hangs from its anchor, so a corner control is written once;
// a given pivot wins. Each lands where the full placement (anchor, pivot, position, size) puts it.
TEST_F(KitTest, APivotLeftOutIsTheAnchor) {
    struct Case {
        const char* what;
        PanelDesc desc;
        Vec2 pivot;
    };
    const std::vector<Case> cases = {
        {"all defaults", {.name = "a"}, kCentre},
        {"top-left corner", {.name = "b", .anchor = kTopLeft, .pos = {20, -20}, .size = {80, 80}}, kTopLeft},
        {"bottom-right corner",
         {.name = "c", .anchor = kBottomRight, .pos = {-20, 20}, .size = {110, 160}},
         kBottomRight},
        {"pivot given",
         {.name = "d", .anchor = kTopRight, .pivot = kCentre, .pos = {-10, -10}, .size = {64, 64}},
         kCentre},
        {"off-centre pivot", {.name = "e", .pivot = Vec2{0.5f, 0.12f}, .size = {10, 56}}, {0.5f, 0.12f}},
    };
    std::vector<std::pair<SceneObject*, SceneObject*>> built;
    Build([&](Scene& s, SceneObject* canvas) {
        for (const Case& c : cases)
            built.push_back({Panel(s, canvas, c.desc), CreateUiObject(s, canvas, "placed", c.desc.anchor,
                                                                      c.pivot, c.desc.pos, c.desc.size)});
    });
    for (size_t i = 0; i < cases.size(); ++i) {
        RectTransform* r = RectOf(built[i].first);
        EXPECT_EQ(r->AnchorMin(), cases[i].desc.anchor) << cases[i].what;
        EXPECT_EQ(r->AnchorMax(), cases[i].desc.anchor) << cases[i].what;
        EXPECT_EQ(r->Pivot(), cases[i].pivot) << cases[i].what;
        ExpectSameRect(r->ScreenRect(), RectOf(built[i].second)->ScreenRect(), cases[i].what);
    }
}

// A button's caption is centred inside it and readable on its colour; it never takes the press,
// so the whole button does.
TEST_F(KitTest, AButtonsCaptionSuitsItsColourAndLetsThePressThrough) {
    struct Case {
        const char* what;
        Color color;
        float height;
        Color text;
        float fontSize;
    };
    const std::vector<Case> cases = {
        {"yellow", palette::kButton, 66, palette::kText, 26},
        {"dark", palette::kButtonDark, 46, palette::kText, 46 * 0.42f},
        {"light", {0.85f, 0.87f, 0.92f, 1}, 100, palette::kDarkText, 26},
    };
    std::vector<Button*> buttons;
    KitReceiver* receiver = nullptr;
    Build([&](Scene& s, SceneObject* canvas) {
        receiver = s.Create("Receiver")->AddComponent<KitReceiver>();
        float x = 150;
        for (const Case& c : cases) {
            buttons.push_back(MakeButton(s, canvas,
                                         {.name = c.what,
                                          .anchor = kBottomLeft,
                                          .pos = {x, 100},
                                          .size = {240, c.height},
                                          .label = "GO",
                                          .color = c.color,
                                          .click = {&receiver->Owner(), "KitReceiver", "Plain"}}));
            x += 300;
        }
    });
    for (size_t i = 0; i < cases.size(); ++i) {
        SceneObject* label = &buttons[i]->Owner().transform.Find("Label")->Owner();
        Text* text = label->GetComponent<Text>();
        ASSERT_TRUE(text) << cases[i].what;
        EXPECT_EQ(text->text, "GO");
        EXPECT_EQ(text->color, cases[i].text) << cases[i].what;
        EXPECT_FLOAT_EQ(text->fontSize, cases[i].fontSize) << cases[i].what;
        EXPECT_EQ(RectOf(label)->ScreenRect().Center(), RectOf(&buttons[i]->Owner())->ScreenRect().Center());
        ClickOn(label);
    }
    EXPECT_EQ(receiver->calls, std::vector<std::string>(cases.size(), "plain"));
}

// Press, release and click each call their own operation with their own argument; a call by type
// finds a receiver that did not exist when the button was built; a button with no label has no
// caption child and a call left empty adds nothing.
TEST_F(KitTest, AButtonCallsWhatItsDescriptionNames) {
    Button* held = nullptr;
    Button* byType = nullptr;
    KitReceiver* receiver = nullptr;
    Build([&](Scene& s, SceneObject* canvas) {
        held = MakeButton(s, canvas,
                          {.name = "Held",
                           .anchor = kBottomLeft,
                           .pos = {100, 100},
                           .press = {kByType, "KitReceiver", "Down", 3},
                           .release = {kByType, "KitReceiver", "Up", false}});
        byType = MakeButton(s, canvas,
                            {.name = "ByType",
                             .anchor = kBottomLeft,
                             .pos = {300, 100},
                             .click = {kByType, "KitReceiver", "Plain"}});
        receiver = s.Create("Receiver")->AddComponent<KitReceiver>();
    });
    EXPECT_EQ(held->Owner().transform.Children().size(), 0u);
    EXPECT_EQ(held->onClick.Count(), 0u);
    ASSERT_EQ(byType->onClick.Bindings().size(), 1u);
    EXPECT_TRUE(byType->onClick.Bindings()[0].findTargetByType);
    ClickOn(&held->Owner());
    ClickOn(&byType->Owner());
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"down 3", "up false", "plain"}));
}

// A misspelt call, or half of one (a type with no operation), is named when the scene loads,
// before anyone presses the button.
TEST_F(KitTest, ABadCallIsReportedWhenTheSceneLoads) {
    LogCapture capture;
    Build([&](Scene& s, SceneObject* canvas) {
        SceneObject* r = s.Create("Receiver");
        r->AddComponent<KitReceiver>();
        MakeButton(s, canvas, {.name = "Good", .click = {r, "KitReceiver", "Plain"}});
        MakeButton(s, canvas, {.name = "Misspelt", .click = {r, "KitReceiver", "Plian"}});
        MakeButton(s, canvas, {.name = "Half", .press = {r, "KitReceiver"}});
    });
    EXPECT_EQ(capture.Count("unresolved interface binding"), 2u) << ::testing::PrintToString(capture.Lines());
    EXPECT_EQ(capture.Count("Canvas/Misspelt onClick"), 1u);
    EXPECT_EQ(capture.Count("Canvas/Half onPress"), 1u);
}

// What lies on top of a button decides whether it can be pressed: a panel that takes the pointer
// and a shown dialog's dimmer stop the press; a panel told not to, and any label, let it through.
TEST_F(KitTest, PanelsAndDialogsTakeThePointerUnlessToldNot) {
    KitReceiver* receiver = nullptr;
    SceneObject* blocked = nullptr;
    SceneObject* through = nullptr;
    Dialog dialog;
    Build([&](Scene& s, SceneObject* canvas) {
        SceneObject* r = s.Create("Receiver");
        receiver = r->AddComponent<KitReceiver>();
        blocked = &MakeButton(s, canvas,
                              {.name = "UnderPanel",
                               .anchor = kBottomLeft,
                               .pos = {100, 100},
                               .click = {r, "KitReceiver", "Down", 1}})
                       ->Owner();
        Panel(s, canvas, {.name = "Cover", .anchor = kBottomLeft, .pos = {100, 100}});
        through = &MakeButton(s, canvas,
                              {.name = "UnderGlass",
                               .anchor = kBottomLeft,
                               .pos = {300, 100},
                               .click = {r, "KitReceiver", "Down", 2}})
                       ->Owner();
        Panel(s, canvas, {.name = "Glass", .anchor = kBottomLeft, .pos = {300, 100}, .takesPointer = false});
        Label(s, canvas, {.name = "Words", .anchor = kBottomLeft, .pos = {300, 100}, .text = "OVER"});
        dialog = MakeDialog(s, canvas, {.name = "Dialog", .title = "PAUSED"});
    });
    EXPECT_FALSE(dialog.root->ActiveSelf()) << "a dialog is built hidden";
    EXPECT_EQ(&dialog.root->transform.Find("Box")->Owner(), dialog.box);
    ASSERT_TRUE(dialog.box->transform.Find("Title"));
    EXPECT_EQ(dialog.box->transform.Find("Title")->Owner().GetComponent<Text>()->text, "PAUSED");

    ClickOn(blocked);
    ClickOn(through);
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"down 2"}));
    dialog.root->SetActive(true);
    ClickOn(through);
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"down 2"})) << "the dimmer takes the press";
}

TEST_F(KitTest, ADialogWithNoTitleHasOnlyItsBox) {
    Dialog dialog;
    Build([&](Scene& s, SceneObject* canvas) {
        dialog = MakeDialog(s, canvas, {.name = "Ask", .boxSize = {560, 300}});
    });
    EXPECT_EQ(dialog.box->transform.Children().size(), 0u);
    EXPECT_EQ(RectOf(dialog.box)->SizeDelta(), (Vec2{560, 300}));
}

}  // namespace
}  // namespace pg
