// The interface toolkit: layout, text measurement and pointer routing through the real frame loop.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/VirtualAxes.h"
#include "engine/minimap/MiniMap.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiLayers.h"

namespace pg {
namespace {

// Drives the interface toolkit through real engine frames and checks where controls lie, how wide
// text is, who receives the pointer and what gets logged. Most tests share a fixture that
// registers one scene; a test hands it a build function, starts the scene, feeds mouse or finger
// state and steps the engine, so layout, hit testing and callbacks run in their usual order. The
// receiver component and the button recorder turn calls into strings, which lets a test compare
// the whole sequence at once. Font metrics and ease curves need no scene and are checked directly.
constexpr int kScene = 70;

// Records what its operations were called with.
class Receiver : public Behaviour {
    PG_COMPONENT(Receiver)
public:
    // One string per call, in call order, with the argument written out, so a comparison catches a
    // wrong argument, a wrong order, and a missing or extra call alike.
    std::vector<std::string> calls;
    // The strings registered here are what the binding tests pass as operation names. Renaming one
    // here without changing the tests turns a working binding into an unresolved one. The five
    // operations cover no argument, int, bool, string and object.
    static void DeclareOperations(Operations<Receiver>& ops) {
        ops.Add("Plain", &Receiver::Plain);
        ops.Add("WithInt", &Receiver::WithInt);
        ops.Add("WithBool", &Receiver::WithBool);
        ops.Add("WithString", &Receiver::WithString);
        ops.Add("WithObject", &Receiver::WithObject);
    }
    void Plain() { calls.push_back("plain"); }
    void WithInt(int v) { calls.push_back("int " + std::to_string(v)); }
    void WithBool(bool v) { calls.push_back(v ? "bool true" : "bool false"); }
    void WithString(std::string v) { calls.push_back("string " + v); }
    // A null object is recorded as "object null" instead of being dereferenced, so a binding that
    // loses its object shows up in the comparison and does not crash the test.
    void WithObject(SceneObject* o) { calls.push_back("object " + (o ? o->Name() : std::string("null"))); }
};

// Compares x and y and ignores z, since the world corners are Vec3 while the expected layout is
// flat. The tolerance is in screen units and absorbs float rounding in the anchor sums.
void ExpectNear(Vec3 a, Vec2 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

// Owns an engine and one registered scene holding a canvas and a Receiver. The pointers to scene
// objects are borrowed from the scene and are filled in while it is being built, so a test may use
// them after Build or Start, not before.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<Engine>();
        // Registration stores a callback that looks at build when the scene is loaded, not now.
        // That is why a test can set build after SetUp, and can replace it and call Start again to
        // load different contents under the same id. The canvas and receiver exist before build
        // runs, so build may refer to both.
        SceneManager::Register({kScene, "ui", {[this](Scene& s) {
                                    EnsureUiRuntime(s);
                                    canvas = CreateCanvas(s, "Canvas");
                                    receiver = s.Create("Receiver")->AddComponent<Receiver>();
                                    if (build) build(s);
                                }}});
    }
    void TearDown() override {
        // Members are destroyed in reverse order, which would drop the build function before the
        // engine. Resetting here takes the engine and its scene down first, while the rest of the
        // fixture still exists.
        engine.reset();
    }
    void Start() { engine->Start(kScene); }
    Scene& S() { return *engine->ActiveScene(); }

    // Creates into the scene that building points to, so it needs Build to have been called first.
    // Anchor and pivot are both the bottom-left corner, which makes pos and size read as plain
    // canvas coordinates: {100, 100} with {100, 50} covers x 100 to 200 and y 100 to 150.
    SceneObject* ImageAt(SceneObject* parent, const std::string& name, Vec2 pos, Vec2 size) {
        SceneObject* o = CreateUiObject(*building, parent, name, {0, 0}, {0, 0}, pos, size);
        o->AddComponent<Image>();
        return o;
    }
    // The Image that ImageAt adds gives the button a graphic for the pointer to hit; the default
    // size puts the centre 50 right and 25 up from pos.
    Button* ButtonAt(SceneObject* parent, const std::string& name, Vec2 pos, Vec2 size = {100, 50}) {
        return ImageAt(parent, name, pos, size)->AddComponent<Button>();
    }

    void Step() { engine->Step(1.0 / 60); }
    // Position and button are both set before the single step, so the press is seen at p in that
    // same frame. Setting the position after the step would press wherever the pointer was last.
    void Down(Vec2 p) {
        InputFeed::SetMousePosition(p);
        InputFeed::SetMouseButton(0, true);
        Step();
    }
    void MoveTo(Vec2 p) {
        InputFeed::SetMousePosition(p);
        Step();
    }
    void Up(Vec2 p) {
        InputFeed::SetMousePosition(p);
        InputFeed::SetMouseButton(0, false);
        Step();
    }
    // Two frames, one with the button down and one with it up. Changing both within a single frame
    // would leave the frame loop nothing but the final, released state to see.
    void Click(Vec2 p) {
        Down(p);
        Up(p);
    }
    // Builds with `fn` inside the scene's build.
    void Build(std::function<void(Scene&)> fn) {
        // fn is captured by value because the stored function outlives this call and runs again if
        // the scene is started again. building is set before fn runs, since ImageAt and ButtonAt
        // dereference it.
        build = [this, fn](Scene& s) {
            building = &s;
            fn(s);
        };
        Start();
    }

    std::unique_ptr<Engine> engine;
    std::function<void(Scene&)> build;
    Scene* building = nullptr;
    SceneObject* canvas = nullptr;
    Receiver* receiver = nullptr;
};

// ---- layout ----

TEST_F(UiTest, AnchorsPivotsAndPositionsGiveTheWorldCorners) {
    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, pos, size;
        Vec2 bottomLeft, topRight;
    };
    // The edges follow from anchor, offset, pivot and size on a 1280 by 720 canvas. For the brake,
    // the anchor is x 1280, the offset puts the pivot at 1140.6, and a pivot of 1 makes that the
    // right edge, so the left is 1030.6. With stretched anchors the size is added to the anchored
    // span: 1280 - 40 = 1240 wide, centred, runs from 20 to 1260.
    const Case cases[] = {
        {"bottom-right brake", {1, 0}, {1, 0}, {1, 0}, {-139.4f, 7}, {110, 110}, {1280 - 139.4f - 110, 7}, {1280 - 139.4f, 117}},
        {"bottom-left tilt brake", {0, 0}, {0, 0}, {0, 0}, {50, 7}, {110, 110}, {50, 7}, {160, 117}},
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {540, 310}, {740, 410}},
        {"top-left with a centre pivot", {0, 1}, {0, 1}, {0.5f, 0.5f}, {60, -40}, {100, 60}, {10, 650}, {110, 710}},
        {"stretched with a size delta", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {20, 10}, {1260, 710}},
        {"stretched across the bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {0, 80}, {0, 10}, {1280, 90}},
    };
    // Filled in the same order as cases, so index i names the same row in both once the scene is
    // up.
    std::vector<RectTransform*> rects;
    Build([&](Scene& s) {
        for (auto& c : cases) {
            SceneObject* o = s.Create(c.name, canvas);
            auto* r = o->AddComponent<RectTransform>();
            r->SetAnchors(c.anchorMin, c.anchorMax);
            r->SetPivot(c.pivot);
            r->SetSizeDelta(c.size);
            r->SetAnchoredPosition(c.pos);
            rects.push_back(r);
        }
    });
    for (size_t i = 0; i < rects.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Corners come back clockwise from the bottom-left: bottom-left, top-left, top-right,
        // bottom-right. The two mixed corners are put together from the expected pair, which would
        // expose swapped or mirrored corners that a check of one diagonal could miss.
        auto w = rects[i]->GetWorldCorners();
        ExpectNear(w[0], cases[i].bottomLeft);
        ExpectNear(w[1], {cases[i].bottomLeft.x, cases[i].topRight.y});
        ExpectNear(w[2], cases[i].topRight);
        ExpectNear(w[3], {cases[i].topRight.x, cases[i].bottomLeft.y});
    }
}

TEST_F(UiTest, RotationScaleAndNestingMoveTheCorners) {
    RectTransform *rotated = nullptr, *child = nullptr;
    Build([&](Scene& s) {
        SceneObject* parent = CreateUiObject(s, canvas, "Parent", {0, 0}, {0, 0}, {100, 100}, {200, 200});
        parent->transform.SetLocalScale({2, 2, 1});
        // Anchor and pivot are both the top-right corner, so the child's own top-right sits on the
        // parent's. Its 50 by 20 becomes 100 by 40 under the parent's scale of 2, giving 400 to
        // 500 across and 460 to 500 up.
        child = CreateUiObject(s, parent, "Child", {1, 1}, {1, 1}, {0, 0}, {50, 20})->GetComponent<RectTransform>();
        SceneObject* r = CreateUiObject(s, canvas, "Rotated", {0, 0}, {0.5f, 0.5f}, {640, 360}, {100, 40});
        r->transform.SetLocalEulerAngles({0, 0, 90});  // anticlockwise a quarter turn
        rotated = r->GetComponent<RectTransform>();
    });
    // The child hangs from the parent's top-right corner (100 + 2*200 = 500), scaled twice.
    auto c = child->GetWorldCorners();
    ExpectNear(c[0], {400, 460});
    ExpectNear(c[2], {500, 500});
    // A quarter turn makes the 100x40 rectangle stand 40 wide and 100 high; its bottom-left
    // corner moves to the bottom-right.
    auto r = rotated->GetWorldCorners();
    // The corner's offset from the pivot is (-50, -20); a quarter turn anticlockwise maps (x, y)
    // to (-y, x), giving (20, -50), and adding the pivot (640, 360) gives (660, 310).
    ExpectNear(r[0], {660, 310});
    ExpectNear(r[2], {620, 410});
    // Both points are picked to tell the turned rectangle from the unturned one. The first is 40
    // above the centre, inside only when the shape stands 100 high; the second is 40 to the right,
    // inside only when it lies 100 wide.
    EXPECT_TRUE(rotated->ContainsScreenPoint({640, 400}));
    EXPECT_FALSE(rotated->ContainsScreenPoint({680, 360}));
}

TEST_F(UiTest, TheCanvasScalesTheReferenceLayoutToTheWindow) {
    struct Case {
        int w, h;
        float scale;
    };
    // 19.5:9 phone: the blend of 2340/1280 and 1080/720 in log space.
    const float phone = std::sqrt((2340.0f / 1280.0f) * (1080.0f / 720.0f));
    // The first three windows keep the 16:9 shape, so width and height ratios agree and would pass
    // with either one alone. The phone is the row that tests the blend: ratios 1.828 and 1.5 give
    // a scale of about 1.656, between the two.
    const Case cases[] = {{1280, 720, 1.0f}, {2560, 1440, 2.0f}, {640, 360, 0.5f}, {2340, 1080, phone}};
    RectTransform* corner = nullptr;
    Build([&](Scene& s) {
        corner = CreateUiObject(s, canvas, "Corner", {1, 0}, {1, 0}, {-20, 20}, {100, 100})->GetComponent<RectTransform>();
    });
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // No frame is stepped after the resize, so the scale factor and the corners must be right
        // as soon as they are asked for.
        Screen::SetSize(c.w, c.h);
        EXPECT_NEAR(canvas->GetComponent<Canvas>()->ScaleFactor(), c.scale, 1e-4f);
        // Anchored to the bottom-right, the control keeps its margin in reference units at every size.
        auto w = corner->GetWorldCorners();
        // The right edge sits 20 reference units in from the window's edge. At 2560 wide with
        // scale 2 that is 2520; at 640 wide with scale 0.5 it is 630.
        EXPECT_NEAR(w[3].x, static_cast<float>(c.w) - 20 * c.scale, 1e-2f);
        EXPECT_NEAR(w[3].y, 20 * c.scale, 1e-2f);
        EXPECT_NEAR(w[2].x - w[0].x, 100 * c.scale, 1e-2f);
        EXPECT_LE(w[2].x, static_cast<float>(c.w));
    }
}

TEST_F(UiTest, MovingTheLocalPositionMovesTheAnchoredPositionAndBack) {
    RectTransform* r = nullptr;
    Build([&](Scene& s) {
        r = CreateUiObject(s, canvas, "Message", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 50})->GetComponent<RectTransform>();
    });
    // The local position is the pivot relative to the parent's pivot (the canvas's bottom-left).
    EXPECT_EQ(r->GetTransform().LocalPosition(), (Vec3{640, 360, 0}));
    // Writing the transform must flow back into the anchored position. The anchor point is (640,
    // 360), so a local y of 440 reads as 80 above it, and the later write of (10, -10) gives local
    // (650, 350).
    r->GetTransform().SetLocalPosition({640, 440, 0});
    EXPECT_EQ(r->AnchoredPosition(), (Vec2{0, 80}));
    r->SetAnchoredPosition({10, -10});
    EXPECT_EQ(r->GetTransform().LocalPosition(), (Vec3{650, 350, 0}));
    // A new window keeps the anchored position, so the element stays centred.
    Screen::SetSize(2560, 720);
    EXPECT_EQ(r->AnchoredPosition(), (Vec2{10, -10}));
    Vec2 c = r->ScreenCenter();
    float sf = canvas->GetComponent<Canvas>()->ScaleFactor();
    // At 2560 by 720 the width ratio is 2 and the height ratio 1, so the scale is the square root
    // of 2. The centre moves to 1280 and the offset of 10 reference units becomes about 14.1
    // pixels.
    EXPECT_NEAR(c.x, 1280 + 10 * sf, 1e-2f);
}

// The renderer draws from the transforms, so a child's transform must follow its parent's
// rectangle however that changes, without anyone asking the child.
TEST_F(UiTest, AChildsTransformFollowsItsParentsRectangleWheneverItChanges) {
    struct Case {
        const char* what;
        std::function<void(RectTransform& parent)> change;
    };
    // Each change is applied to its own tree, so the cases do not build on one another. In the
    // first, the anchors are moved one at a time after the position, so the layout passes through
    // intermediate states and the children must match the final one: a rectangle from (50, 7) to
    // (160, 117).
    const Case cases[] = {
        {"pivot, position and anchors, as the tilt layout moves the brake",
         [](RectTransform& p) {
             p.SetPivot({0, 0});
             p.SetAnchoredPosition({50, 7});
             p.SetAnchorMax({0, 0});
             p.SetAnchorMin({0, 0});
         }},
        {"size", [](RectTransform& p) { p.SetSizeDelta({300, 60}); }},
        {"one call", [](RectTransform& p) { p.Place({0.5f, 1}, {0.5f, 1}, {0, -10}, {200, 90}); }},
        {"the window, noticed when the canvas is laid out for the frame",
         [](RectTransform& p) {
             // A resize touches no setter on the brake, so nothing in the tree is told directly.
             // Syncing the parent rectangle stands for the canvas's per-frame layout, and the
             // children must be carried along by it. This case comes last because it changes the
             // window for the whole scene.
             Screen::SetSize(800, 600);
             p.ParentRect()->Sync();
         }},
    };
    struct Tree {
        RectTransform *parent, *label, *deep;
    };
    std::vector<Tree> trees;
    Build([&](Scene& s) {
        for (size_t i = 0; i < std::size(cases); ++i) {
            SceneObject* p = CreateUiObject(s, canvas, "Brake", {1, 0}, {1, 0}, {-139.4f, 7}, {110, 110});
            SceneObject* l = s.Create("Label", p);
            auto* label = l->AddComponent<RectTransform>();
            // The inset is the same on all four sides, so the label's centre stays at the brake's
            // centre whatever the brake's size. That is what allows the check against the parent's
            // centre below.
            label->Stretch(4);
            // Below a plain transform, a rectangle still lays out in the brake's space.
            SceneObject* holder = s.Create("Holder", p);
            // Anchor and pivot at (1, 1) with no offset put this object's position exactly on the
            // brake's top-right corner, so one position read shows whether the holder in between
            // breaks the layout.
            auto* deep = CreateUiObject(s, holder, "Corner", {1, 1}, {1, 1}, {0, 0}, {10, 10})->GetComponent<RectTransform>();
            trees.push_back({p->GetComponent<RectTransform>(), label, deep});
        }
    });
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        Tree& t = trees[i];
        cases[i].change(*t.parent);
        Rect want = t.parent->ScreenRect();
        // Read the transforms directly, as the renderer does.
        Vec3 centre = t.label->GetTransform().Position();
        EXPECT_NEAR(centre.x, want.Center().x, 1e-2f);
        EXPECT_NEAR(centre.y, want.Center().y, 1e-2f);
        Vec3 corner = t.deep->GetTransform().Position();
        EXPECT_NEAR(corner.x, want.x + want.width, 1e-2f);
        EXPECT_NEAR(corner.y, want.y + want.height, 1e-2f);
    }
    // The last case left the window at 800 by 600, so the size goes back to 1280 by 720 before the
    // test ends.
    Screen::SetSize(1280, 720);
}

// ---- text ----

TEST(UiFontTest, TextIsMeasuredWithTheFontsOwnMetrics) {
    const Font& f = Font::Default();
    ASSERT_TRUE(f.ok()) << f.Error();
    EXPECT_EQ(f.Data().size(), std::filesystem::file_size(Font::kDefaultPath)) << "the whole file, nothing past it";
    // A fixed-width estimate would make the two strings equal. Requiring W to be more than twice
    // as wide as i shows that per-glyph advances are read from the font.
    EXPECT_GT(f.LineWidth("WWWW", 20), f.LineWidth("iiii", 20) * 2);
    EXPECT_NEAR(f.LineWidth("Pitgrove", 40), 2 * f.LineWidth("Pitgrove", 20), 0.05f);
    EXPECT_EQ(f.LineWidth("", 20), 0.0f);
    Font::Extent one = f.Measure("OK", 30), two = f.Measure("OK\nOK longer", 30);
    EXPECT_GT(two.height, one.height + f.LineHeight(30) * 0.9f);
    // A block is as wide as its longest line, here the second one, so its width must equal that
    // line measured alone.
    EXPECT_NEAR(two.width, f.LineWidth("OK longer", 30), 1e-3f);
    EXPECT_GT(one.height, 30 * 0.9f);
    // A broken byte is measured as one replacement mark, not skipped or read past the end.
    EXPECT_EQ(Font::DecodeUtf8("a\xC3"), (std::vector<uint32_t>{'a', 0xFFFD}));
    // A well-formed pair is joined into one code point: 0xC3 contributes its low five bits and
    // 0xA9 its low six, giving 3 * 64 + 41 = 233, which is 0xE9.
    EXPECT_EQ(Font::DecodeUtf8("\xC3\xA9"), (std::vector<uint32_t>{0xE9}));
}

// Three ways of failing to load: no file, a folder in place of a file, and a file whose bytes are
// not a font. In each one ok() is false, and a width for the missing font must still be above zero
// so that layout with it does not collapse.
TEST(UiFontTest, AMissingOrDamagedFontSaysSoAndStillMeasures) {
    Font missing("/nonexistent/font.ttf");
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.Error().find("cannot read"), std::string::npos);
    EXPECT_GT(missing.LineWidth("abc", 20), 0.0f);
    // The path exists here, so a check for existence alone would let it through. Data must end up
    // empty and not hold whatever reading a folder returned.
    Font folder(::testing::TempDir());
    EXPECT_FALSE(folder.ok());
    EXPECT_TRUE(folder.Data().empty());
    std::string path = ::testing::TempDir() + "/damaged.ttf";
    FILE* fp = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(fp);
    std::fputs("this is not a font", fp);
    std::fclose(fp);
    Font damaged(path);
    EXPECT_FALSE(damaged.ok());
    EXPECT_NE(damaged.Error().find("damaged"), std::string::npos);
}

TEST_F(UiTest, TextAlignmentPlacesTheMeasuredBlockInsideItsRect) {
    Text *left = nullptr, *centre = nullptr, *right = nullptr;
    Build([&](Scene& s) {
        // The three texts share one 400 by 100 rectangle at the canvas origin and differ in
        // alignment alone, so differences between their text rectangles come from the anchor.
        auto make = [&](const char* n, TextAnchor a) {
            return CreateUiObject(s, canvas, n, {0, 0}, {0, 0}, {0, 0}, {400, 100})->AddComponent<Text>("HELLO", 30, Color{}, a);
        };
        left = make("l", TextAnchor::UpperLeft);
        centre = make("c", TextAnchor::MiddleCenter);
        right = make("r", TextAnchor::LowerRight);
    });
    float w = Font::Default().LineWidth("HELLO", 30);
    Rect l = left->TextRect(), c = centre->TextRect(), r = right->TextRect();
    EXPECT_NEAR(l.x, 0, 1e-3f);
    EXPECT_NEAR(l.y + l.height, 100, 1e-3f);
    // The spare width is split evenly on both sides. The expected width w comes from the same font
    // measurement, so the check holds whatever the default font's exact glyph widths are.
    EXPECT_NEAR(c.x, (400 - w) / 2, 1e-3f);
    EXPECT_NEAR(r.x + r.width, 400, 1e-3f);
    EXPECT_NEAR(r.y, 0, 1e-3f);
}

// ---- routing ----

struct Log3 {
    std::vector<std::string> lines;
};

// The listeners hold log by reference and the name by value, so the log must outlive the last
// event the button sends, while the name passed in may be a temporary.
void Record(Button* b, Log3& log, const std::string& n) {
    b->onPress.AddListener([&log, n] { log.lines.push_back(n + " press"); });
    b->onRelease.AddListener([&log, n] { log.lines.push_back(n + " release"); });
    b->onClick.AddListener([&log, n] { log.lines.push_back(n + " click"); });
}

TEST_F(UiTest, PressReleaseAndClickFollowThePointer) {
    Log3 log;
    Button *a = nullptr, *b = nullptr;
    Build([&](Scene&) {
        a = ButtonAt(canvas, "A", {100, 100});
        b = ButtonAt(canvas, "B", {300, 100});
        Record(a, log, "A");
        Record(b, log, "B");
    });
    Click({150, 125});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"A press", "A release", "A click"}));
    log.lines.clear();
    // Released elsewhere: the pressed button hears the release but no click, the other nothing.
    Down({150, 125});
    // The press is held across frames: the button stays pressed after the step that delivered it,
    // and the flag is cleared by the release even though the pointer has left the button by then.
    EXPECT_TRUE(a->IsPressed());
    MoveTo({350, 125});
    Up({350, 125});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"A press", "A release"}));
    EXPECT_FALSE(a->IsPressed());
    log.lines.clear();
    // Pressed on empty screen: nothing at all, even when released over a button.
    Down({700, 600});
    Up({150, 125});
    EXPECT_TRUE(log.lines.empty());
}

// Turns the layer list into names that can be compared in one go. Label layers are tested for
// first and never reach l.object. The "map " prefix keeps a map view apart from the image on the
// same object, which would otherwise give the same name twice.
std::vector<std::string> LayerNames(const std::vector<UiLayer>& layers) {
    std::vector<std::string> names;
    for (const UiLayer& l : layers)
        names.push_back(l.kind == UiLayer::Kind::OverlayLabel ? "label" : l.kind == UiLayer::Kind::MapView ? "map " + l.object->Name()
                                                                                                         : l.object->Name());
    return names;
}

// One order for drawing and the pointer: canvases by sorting order whatever their creation order,
// children after their parent in hierarchy order, a map view where its display is, the overlay
// under the modal canvases.
TEST_F(UiTest, LayerListFollowsCanvasOrderHierarchyAndMapPlaces) {
    // The canvases are created in a different order from their sorting orders (5, then the modal
    // one, then -1), so a list in creation order would fail the comparison.
    Build([&](Scene& s) {
        SceneObject* top = CreateCanvas(s, "Top", 5);
        ImageAt(top, "TopImage", {0, 0}, {50, 50});
        SceneObject* modal = CreateCanvas(s, "Modal", Canvas::kModalOrder);
        ImageAt(modal, "ModalImage", {0, 0}, {50, 50});
        SceneObject* parent = ImageAt(canvas, "Parent", {0, 0}, {400, 400});
        ImageAt(parent, "Child", {10, 10}, {50, 50});
        SceneObject* display = ImageAt(canvas, "MapDisplay", {100, 100}, {200, 200});
        display->AddComponent<MiniMap>()->display = display;
        ImageAt(canvas, "AfterMap", {150, 150}, {20, 20});
        SceneObject* below = CreateCanvas(s, "Below", -1);
        ImageAt(below, "BelowImage", {0, 0}, {50, 50});
    });
    Overlay::Label({0, 0, 10, 10}, "fps", {});
    EXPECT_EQ(LayerNames(UiLayers::Build()),
              (std::vector<std::string>{"BelowImage", "Parent", "Child", "MapDisplay", "map MapDisplay", "AfterMap",
                                        "TopImage", "label", "ModalImage"}));
    // The label was queued by hand and no frame is stepped here, so the overlay's frame is closed
    // explicitly; otherwise the label would stay queued past this test.
    Overlay::EndFrame();
}

// What is drawn over a control takes the pointer: a map view covers what lies under it and is
// covered by what comes after it; a graphic that takes no raycasts covers nothing.
TEST_F(UiTest, MapViewsTakeThePointerInTheirPlaceInTheOrder) {
    Log3 log;
    Button *under = nullptr, *over = nullptr, *through = nullptr;
    Build([&](Scene& s) {
        under = ButtonAt(canvas, "Under", {100, 100}, {100, 100});
        Record(under, log, "Under");
        through = ButtonAt(canvas, "Through", {300, 100}, {100, 100});
        Record(through, log, "Through");
        SceneObject* display = CreateUiObject(s, canvas, "MapDisplay", {0, 0}, {0, 0}, {50, 50}, {300, 300});
        display->AddComponent<MiniMap>()->display = display;
        over = ButtonAt(canvas, "Over", {120, 120}, {30, 30});
        Record(over, log, "Over");
        SceneObject* label = CreateUiObject(s, canvas, "Label", {0, 0}, {0, 0}, {300, 100}, {100, 100});
        label->AddComponent<Text>("text", 20)->raycastTarget = false;
    });
    // The three points separate the cases. (180, 180) is over Under and the map but outside Over,
    // so nothing is logged; (135, 135) is inside Over, which comes after the map; (390, 190) is
    // right of the map's edge at 350, with just the non-blocking label above Through.
    Click({180, 180});
    Click({135, 135});
    Click({390, 190});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Over press", "Over release", "Over click", "Through press",
                                                   "Through release", "Through click"}));
    EventSystem::Hit hit = EventSystem::Raycast({180, 180});
    ASSERT_TRUE(hit.object);
    EXPECT_EQ(hit.object->Name(), "MapDisplay");
    // The display has no Image, so the hit comes from the map view itself: there is an object but
    // no graphic, and no handler to pass the press to. That is how the map swallows the click
    // meant for Under.
    EXPECT_EQ(hit.graphic, nullptr);
    EXPECT_EQ(hit.handler, nullptr);
    // The drawn list still shows the label over the button it does not block.
    auto drawn = UiLayers::At({350, 150}, false);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front().object->Name(), "Label");
}

TEST_F(UiTest, HiddenCoveredAndGroupedControlsRouteToTheTopmostTarget) {
    Log3 log;
    Button *under = nullptr, *cover = nullptr;
    SceneObject* coverObj = nullptr;
    CanvasGroup* group = nullptr;
    Build([&](Scene& s) {
        under = ButtonAt(canvas, "Under", {100, 100}, {200, 100});
        Record(under, log, "Under");
        // The panel fills the screen but has no graphic of its own, so it blocks nothing by
        // itself. Its group settings matter through the Cover button beneath it.
        SceneObject* panel = CreateUiObject(s, canvas, "Panel", {0, 0}, {0, 0}, {0, 0}, {1280, 720});
        group = panel->AddComponent<CanvasGroup>();
        cover = ButtonAt(panel, "Cover", {150, 100}, {200, 100});
        Record(cover, log, "Cover");
        coverObj = &cover->Owner();
    });
    struct Case {
        const char* what;
        std::function<void()> set;
        std::string expect;
    };
    const Case cases[] = {
        {"drawn later wins", [] {}, "Cover"},
        {"inactive cover", [&] { coverObj->SetActive(false); }, "Under"},
        {"group that lets the pointer through", [&] { group->blocksRaycasts = false; }, "Under"},
        {"group faded out", [&] { group->alpha = 0; }, "Under"},
        {"cover at zero size", [&] { coverObj->transform.SetLocalScale({0, 0, 0}); }, "Under"},
        {"image that takes no raycasts", [&] { coverObj->GetComponent<Image>()->raycastTarget = false; }, "Under"},
        {"non-interactable group still covers", [&] { group->interactable = false; }, ""},
        {"disabled button still covers", [&] { cover->interactable = false; }, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases change shared objects, so every property a case may touch is put back first. A
        // new case that alters something else needs its reset added here, or it will leak into the
        // cases after it.
        coverObj->SetActive(true);
        coverObj->transform.SetLocalScale({1, 1, 1});
        coverObj->GetComponent<Image>()->raycastTarget = true;
        cover->interactable = true;
        group->alpha = 1;
        group->blocksRaycasts = true;
        group->interactable = true;
        c.set();
        log.lines.clear();
        // The point lies in both buttons: Under spans x 100 to 300 and Cover 150 to 350, with the
        // same height. Which one logs therefore depends on routing alone.
        Click({200, 150});
        std::vector<std::string> want;
        // When a case names no button, want stays empty and the click must reach neither one: the
        // cover stops the pointer without reacting to it.
        if (!c.expect.empty()) want = {c.expect + " press", c.expect + " release", c.expect + " click"};
        EXPECT_EQ(log.lines, want);
    }
}

TEST_F(UiTest, AHigherCanvasTakesThePointerAndALabelPassesItToItsButton) {
    Log3 log;
    Build([&](Scene& s) {
        SceneObject* top = CreateCanvas(s, "Top", 5);
        Record(ButtonAt(canvas, "Low", {0, 0}, {400, 400}), log, "Low");
        // Created first but on the higher canvas.
        Button* high = ButtonAt(top, "High", {100, 100}, {100, 100});
        Record(high, log, "High");
        auto* label = CreateUiObject(s, &high->Owner(), "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {80, 30})
                          ->AddComponent<Text>("GO", 20);
        label->raycastTarget = true;
    });
    Click({150, 150});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"High press", "High release", "High click"}));
    EventSystem::Hit hit = EventSystem::Raycast({150, 150});
    // The hit reports two different things: the graphic under the pointer, here the label, and the
    // object that handles the event, found by going up from the label to its button.
    ASSERT_TRUE(hit.graphic);
    EXPECT_EQ(hit.graphic->Owner().Name(), "Label");
    EXPECT_EQ(hit.handler->Name(), "High");
    log.lines.clear();
    Click({300, 300});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Low press", "Low release", "Low click"}));
}

TEST_F(UiTest, TouchesAreTheirOwnPointersAndDragsGoToTheTrigger) {
    Log3 log;
    std::vector<Vec2> drags;
    EventTrigger* trigger = nullptr;
    Build([&](Scene&) {
        Record(ButtonAt(canvas, "Pedal", {1000, 50}), log, "Pedal");
        Record(ButtonAt(canvas, "Left", {50, 50}), log, "Left");
        SceneObject* wheel = ImageAt(canvas, "Wheel", {400, 300}, {200, 200});
        trigger = EnsureEventTrigger(wheel);
        trigger->Add(PointerEventType::Drag, [&](PointerEventData& d) { drags.push_back(d.position); });
        trigger->Add(PointerEventType::PointerDown, [&](PointerEventData&) { log.lines.push_back("Wheel down"); });
        trigger->Add(PointerEventType::PointerUp, [&](PointerEventData&) { log.lines.push_back("Wheel up"); });
    });
    InputFeed::SetFinger(1, {1050, 75}, true);
    Step();
    InputFeed::SetFinger(2, {100, 75}, true);
    Step();
    // Both fingers are down at once and neither press disturbs the other. No click appears yet
    // because both are still held.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Pedal press", "Left press"}));
    InputFeed::SetFinger(2, {100, 75}, false);
    Step();
    Step();
    EXPECT_EQ(log.lines.back(), "Left click");
    InputFeed::SetFinger(1, {1050, 75}, false);
    Step();
    Step();
    EXPECT_EQ(log.lines.back(), "Pedal click");
    log.lines.clear();
    // A drag keeps going to the wheel outside its rectangle; the press does not move.
    InputFeed::SetFinger(3, {500, 400}, true);
    Step();
    InputFeed::SetFinger(3, {520, 420}, true);
    Step();
    // This position is outside the wheel, which ends at (600, 500). The drag must still arrive
    // because it belongs to the object that was pressed, not to whatever is under the finger now.
    InputFeed::SetFinger(3, {800, 600}, true);
    Step();
    Step();  // stationary: no drag
    InputFeed::SetFinger(3, {800, 600}, false);
    Step();
    Step();
    // Two entries from five fed states: the press, the stationary frame and the release add no
    // drag.
    EXPECT_EQ(drags, (std::vector<Vec2>{{520, 420}, {800, 600}}));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Wheel down", "Wheel up"}));
    // A cancelled finger releases without a click.
    log.lines.clear();
    InputFeed::SetFinger(4, {1050, 75}, true);
    Step();
    InputFeed::CancelFingers();
    Step();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Pedal press", "Pedal release"}));
}

TEST_F(UiTest, AnAddedTriggerIsReusedAndKeepsItsEntries) {
    Build([&](Scene&) { ImageAt(canvas, "Wheel", {0, 0}, {100, 100}); });
    SceneObject* wheel = S().Find("Canvas/Wheel");
    EventTrigger* t = EnsureEventTrigger(wheel);
    // A fresh trigger has no list at all, which is distinct from an empty one, and it claims no
    // pointer events until an entry is added.
    EXPECT_FALSE(t->triggers.has_value());
    EXPECT_FALSE(t->HandlesPointer(PointerEventType::PointerDown));
    t->Add(PointerEventType::PointerClick, [](PointerEventData&) {});
    EXPECT_EQ(EnsureEventTrigger(wheel), t);
    EXPECT_EQ(wheel->GetComponents<EventTrigger>().size(), 1u);
    // Appending through the list itself must keep the click entry added before it: the size
    // becomes 2 and the click is still at index 0.
    t->EnsureTriggers().push_back({PointerEventType::Drag, {}});
    EXPECT_EQ(t->triggers->size(), 2u);
    EXPECT_EQ((*t->triggers)[0].eventID, PointerEventType::PointerClick);
}

// ---- bindings ----

TEST_F(UiTest, ClickBindingsCarryTheirArgumentAndRefuseTheWrongKind) {
    Button* b = nullptr;
    Build([&](Scene&) { b = ButtonAt(canvas, "B", {0, 0}); });
    SceneObject* r = &receiver->Owner();
    // The bindings fire in the order they were added, which the expected list below relies on. Add
    // names a target object, while AddByType names a component type and finds the loaded instance
    // itself.
    b->onClick.Add(r, "Receiver", "Plain");
    b->onClick.Add(r, "Receiver", "WithInt", 3);
    b->onClick.Add(r, "Receiver", "WithBool", true);
    b->onClick.Add(r, "Receiver", "WithString", std::string("https://example.org"));
    b->onClick.Add(r, "Receiver", "WithObject", canvas);
    b->onClick.AddByType("Receiver", "WithInt", 7);
    LogCapture capture;
    // Kinds are not converted: true is refused for an int operation and not passed on as 1. The
    // refused binding leaves no entry in calls.
    b->onClick.Add(r, "Receiver", "WithInt", true);            // wrong kind
    b->onClick.Add(r, "Receiver", "Missing");                  // no such operation
    b->onClick.Add(r, "NotThere", "Plain");                    // no such component
    b->onClick.AddByType("GhostController", "RacePressed");   // nothing of that type loaded
    Click({50, 25});
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"plain", "int 3", "bool true", "string https://example.org",
                                                          "object Canvas", "int 7"}));
    EXPECT_TRUE(capture.Contains("takes an int, the control gives true or false"));
    EXPECT_TRUE(capture.Contains("declares no operation Missing"));
    EXPECT_TRUE(capture.Contains("has no NotThere"));
    EXPECT_TRUE(capture.Contains("no GhostController"));
}

// A control bound to something that cannot be called says so the moment its scene is loaded, not
// when a player finds the dead button.
TEST_F(UiTest, UnresolvedBindingsAreLoggedWhenTheSceneActivates) {
    // The capture must be open before Build, because the messages are written while the scene is
    // loading, before a click has happened.
    LogCapture capture;
    Button* restart = nullptr;
    Build([&](Scene&) {
        SceneObject* pause = CreateUiObject(*building, canvas, "Pause", {0, 0}, {0, 0}, {0, 0}, {400, 400});
        restart = ButtonAt(pause, "Restart", {0, 0});
        SceneObject* r = &receiver->Owner();
        restart->onClick.Add(r, "Receiver", "Plain");
        // The misspelling is intended. Of the six bindings, Plain and WithInt(2) resolve; the
        // other four fail for an unknown operation, a wrong argument kind, a target without the
        // component, and an unknown operation reached by type.
        restart->onClick.Add(r, "Receiver", "Plian");
        restart->onPress.Add(r, "Receiver", "WithInt", true);
        restart->onRelease.Add(pause, "Receiver", "Plain");
        restart->onClick.AddByType("Receiver", "WithInt", 2);
        restart->onClick.AddByType("Receiver", "WithInteger", 2);
    });
    EXPECT_EQ(capture.Count("unresolved interface binding"), 4u) << ::testing::PrintToString(capture.Lines());
    // The full text is compared because it has to lead a maintainer to the control: path in the
    // scene, event, target with its argument, and the reason.
    for (const char* line : {
             "unresolved interface binding: Canvas/Pause/Restart onClick -> Receiver.Plian(): Receiver declares no "
             "operation Plian",
             "unresolved interface binding: Canvas/Pause/Restart onPress -> Receiver.WithInt(true): the operation "
             "takes an int, the control gives true or false",
             "unresolved interface binding: Canvas/Pause/Restart onRelease -> Receiver.Plain(): Pause has no Receiver",
             "unresolved interface binding: Canvas/Pause/Restart onClick -> Receiver.WithInteger(2): Receiver "
             "declares no operation WithInteger",
         })
        EXPECT_TRUE(capture.Contains(line)) << line;

    // The resolved ones still call; a fresh load of a sound scene logs nothing.
    Click({50, 25});
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"plain", "int 2"}));
    capture.Clear();
    // Assigned directly and not through Build, which would start the scene with building pointing
    // into it; this scene needs no helper. The capture is cleared first so that the count covers
    // the second load alone.
    build = [](Scene& s) { s.Create("Plain"); };
    Start();
    EXPECT_EQ(capture.Count("unresolved interface binding"), 0u);
}

// A control made while its scene runs (a prefab copied in) is checked as each binding is added.
TEST_F(UiTest, ABindingAddedOnceTheSceneRunsIsResolvedAsItIsAdded) {
    Build([](Scene&) {});
    Step();
    LogCapture capture;
    SceneObject* axles = CreateUiObject(S(), canvas, "Axles", {0, 0}, {0, 0}, {0, 0}, {400, 400});
    Button* axle = CreateUiObject(S(), axles, "Axle", {0, 0}, {0, 0}, {0, 0}, {100, 50})->AddComponent<Button>();
    SceneObject* r = &receiver->Owner();
    axle->onClick.Add(r, "Receiver", "WithInt", 1);
    // A valid binding logs nothing. The count of 2 further down therefore belongs to the two bad
    // ones, and no click was needed to bring them out.
    EXPECT_EQ(capture.Count("unresolved interface binding"), 0u) << ::testing::PrintToString(capture.Lines());
    axle->onClick.Add(r, "Receiver", "WithInteger", 1);
    axle->onPress.AddByType("Receiver", "Plain", 2);
    EXPECT_EQ(capture.Count("unresolved interface binding"), 2u) << ::testing::PrintToString(capture.Lines());
    for (const char* line : {
             "unresolved interface binding: Canvas/Axles/Axle onClick -> Receiver.WithInteger(1): Receiver declares no "
             "operation WithInteger",
             "unresolved interface binding: Canvas/Axles/Axle onPress -> Receiver.Plain(2): the operation takes no "
             "argument, the control gives an int",
         })
        EXPECT_TRUE(capture.Contains(line)) << line;
}

TEST_F(UiTest, TheSliderFollowsThePointerAndRefusesNaN) {
    Slider* slider = nullptr;
    std::vector<float> seen;
    Build([&](Scene&) {
        slider = ImageAt(canvas, "Volume", {100, 100}, {200, 20})->AddComponent<Slider>();
        slider->onValueChanged = [&](float v) { seen.push_back(v); };
    });
    Down({150, 110});
    MoveTo({250, 110});
    MoveTo({400, 110});  // past the end: clamped
    Up({400, 110});
    // Exactly three notifications: the release at the same place does not change the value and so
    // reports nothing. The track runs from x 100 to 300, so 150 gives 50 / 200 = 0.25 and 250
    // gives 0.75.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_NEAR(seen[0], 0.25f, 1e-4f);
    EXPECT_NEAR(seen[1], 0.75f, 1e-4f);
    EXPECT_EQ(slider->Value(), 1.0f);
    // NaN compares false with both ends of the range, so an ordinary clamp would let it pass. The
    // slider keeps its previous value, while the out-of-range -3 below is clamped to 0.
    slider->SetValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(slider->Value(), 1.0f);
    slider->SetValue(-3);
    EXPECT_EQ(slider->Value(), 0.0f);
}

// ---- joystick ----

TEST_F(UiTest, TheStickPublishesWhileDraggedAndTheActivePanelWins) {
    Joystick *truck = nullptr, *excavator = nullptr;
    SceneObject* knob = nullptr;
    SceneObject *truckPanel = nullptr, *excavatorPanel = nullptr;
    Build([&](Scene& s) {
        truckPanel = CreateUiObject(s, canvas, "Truck", {0, 0}, {0, 0}, {0, 0}, {1280, 720});
        truck = ImageAt(truckPanel, "TruckStick", {1000, 100}, {200, 200})->AddComponent<Joystick>("", "Vertical1");
        knob = CreateUiObject(s, &truck->Owner(), "Knob", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {60, 60});
        truck->knob = knob;
        excavatorPanel = CreateUiObject(s, canvas, "Excavator", {0, 0}, {0, 0}, {0, 0}, {1280, 720});
        excavator = ImageAt(excavatorPanel, "ArmStick", {100, 100}, {200, 200})->AddComponent<Joystick>("Horizontal1", "Vertical1");
        // Both sticks publish Vertical1. Hiding this panel during the build leaves the truck's
        // stick as the one active source of that name when the test starts.
        excavatorPanel->SetActive(false);
    });
    EXPECT_EQ(VirtualAxes::GetAxis("Vertical1"), 0.0f);
    Down({1100, 200});
    MoveTo({1100, 250});
    // The stick's centre is (1100, 200) and its rim is 100 away, so 50 up gives 0.5. The drag to
    // 500 is 300 up and is held to 1, with the knob stopping at 100.
    EXPECT_NEAR(VirtualAxes::GetAxis("Vertical1"), 0.5f, 1e-4f);
    MoveTo({1100, 500});  // beyond the rim: one
    EXPECT_NEAR(VirtualAxes::GetAxis("Vertical1"), 1.0f, 1e-4f);
    EXPECT_EQ(knob->GetComponent<RectTransform>()->AnchoredPosition(), (Vec2{0, 100}));
    Up({1100, 500});
    EXPECT_EQ(VirtualAxes::GetAxis("Vertical1"), 0.0f);
    EXPECT_EQ(knob->GetComponent<RectTransform>()->AnchoredPosition(), (Vec2{0, 0}));
    EXPECT_FALSE(truck->IsDragging());
    // The excavator's panel comes up instead: its stick publishes the shared name.
    truckPanel->SetActive(false);
    excavatorPanel->SetActive(true);
    Down({200, 200});
    MoveTo({150, 150});
    EXPECT_NEAR(VirtualAxes::GetAxis("Vertical1"), -0.5f, 1e-4f);
    EXPECT_NEAR(VirtualAxes::GetAxis("Horizontal1"), -0.5f, 1e-4f);
    // Hiding the panel mid-drag lets the axis go.
    excavatorPanel->SetActive(false);
    // With no stick publishing the name, the lookup must give the same value as the plain input
    // axis, not the last -0.5 from the interrupted drag.
    EXPECT_EQ(VirtualAxes::GetAxis("Vertical1"), Input::GetAxis("Vertical1"));
    Up({150, 150});
}

// The keys push the stick like a second hand: the knob moves, a drag takes over while it lasts,
// and hiding the stick lets the keys' push go.
TEST_F(UiTest, KeysPushTheStickUntilAPointerDragsIt) {
    Joystick* stick = nullptr;
    SceneObject* knob = nullptr;
    Build([&](Scene& s) {
        stick = ImageAt(canvas, "ArmStick", {1000, 100}, {200, 200})->AddComponent<Joystick>("Horizontal1", "Vertical1");
        knob = CreateUiObject(s, &stick->Owner(), "Knob", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {60, 60});
        stick->knob = knob;
    });
    stick->SetKeyAxis(1, 1);
    EXPECT_EQ(VirtualAxes::GetAxis("Vertical1"), 1.0f);
    EXPECT_EQ(knob->GetComponent<RectTransform>()->AnchoredPosition(), (Vec2{0, 100}));
    stick->SetKeyAxis(0, -1);
    // The two pushes make (-1, 1), whose length is about 1.414; scaling it back to length 1 gives
    // 0.7071 on each axis.
    EXPECT_NEAR(VirtualAxes::GetAxis("Horizontal1"), -0.7071f, 1e-4f) << "two keys push diagonally, within the rim";
    EXPECT_NEAR(VirtualAxes::GetAxis("Vertical1"), 0.7071f, 1e-4f);
    Down({1100, 200});
    MoveTo({1150, 200});
    EXPECT_NEAR(VirtualAxes::GetAxis("Horizontal1"), 0.5f, 1e-4f) << "the pointer wins while it drags";
    // The drag replaces the keys' push and is not added to it: the pointer is level with the
    // centre, so the vertical axis drops to 0 although the up key is still held.
    EXPECT_EQ(VirtualAxes::GetAxis("Vertical1"), 0.0f);
    Up({1150, 200});
    EXPECT_NEAR(VirtualAxes::GetAxis("Vertical1"), 0.7071f, 1e-4f) << "back to the keys still held";
    stick->Owner().SetActive(false);
    stick->Owner().SetActive(true);
    EXPECT_EQ(stick->Value(), (Vec2{0, 0}));
}

// ---- tweens ----

TEST(UiTweenTest, TheEaseCurves) {
    struct Case {
        Ease ease;
        float p, value;
    };
    // InCubic is p cubed, so 0.5 gives 0.125. OutExpo is 1 - 2^(-10p), so 0.1 gives 0.5; at p = 1
    // that formula would stop at about 0.999, outside the tolerance, so the end must be exact. The
    // last two rows check that p is clamped to 0..1.
    const Case cases[] = {{Ease::Linear, 0.3f, 0.3f},  {Ease::InCubic, 0.5f, 0.125f}, {Ease::InCubic, 1, 1},
                          {Ease::OutExpo, 0.1f, 0.5f}, {Ease::OutExpo, 0, 0},         {Ease::OutExpo, 1, 1},
                          {Ease::InCubic, 2, 1},       {Ease::OutExpo, -1, 0}};
    for (auto& c : cases) EXPECT_NEAR(Evaluate(c.ease, c.p), c.value, 1e-5f) << static_cast<int>(c.ease) << " " << c.p;
}

TEST_F(UiTest, TweensRunOnRealOrGameTimeAndFadeOnlyTheirOwnText) {
    SceneObject* msg = nullptr;
    Text *text = nullptr, *childText = nullptr;
    Build([&](Scene& s) {
        msg = CreateUiObject(s, canvas, "Msg", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 50});
        text = msg->AddComponent<Text>("VIDEO IS NOT READY!", 30);
        childText = CreateUiObject(s, msg, "Sub", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 20})->AddComponent<Text>("x", 10);
    });
    Time::SetTimeScale(0);
    Vec3 start = msg->transform.LocalPosition();
    // The last option selects real time. With the time scale at 0 the message and its fade still
    // run, while the tween on other, which passes false, must not move.
    Tween::MoveLocal(msg, start + Vec3{0, 80, 0}, {1.0f, Ease::InCubic, true});
    Tween::FadeText(text, 0, {1.0f, Ease::OutExpo, true});
    SceneObject* other = S().Find("Receiver");
    Tween::Id game = Tween::MoveLocal(other, {0, 10, 0}, {1.0f, Ease::Linear, false});
    engine->RunSeconds(0.5);
    // Begun before the first frame's step: half a second of real time has moved it.
    EXPECT_NEAR(msg->transform.LocalPosition().y - start.y, 80 * 0.125f, 2.0f);
    EXPECT_LT(text->color.a, 0.1f);
    EXPECT_EQ(childText->color.a, 1.0f);
    EXPECT_EQ(other->transform.LocalPosition(), (Vec3{0, 0, 0}));  // game time stands still
    EXPECT_TRUE(Tween::IsRunning(game));
    engine->RunSeconds(0.6);
    EXPECT_NEAR(msg->transform.LocalPosition().y - start.y, 80, 1e-3f);
    EXPECT_EQ(text->color.a, 0.0f);
    // A second move on the same object replaces the first.
    Time::SetTimeScale(1);
    Tween::MoveLocal(other, {0, 20, 0}, {1.0f, Ease::Linear, false});
    engine->RunSeconds(1.1);
    EXPECT_NEAR(other->transform.LocalPosition().y, 20, 1e-3f);
    EXPECT_EQ(Tween::RunningCount(), 0u);
}

// ---- overlay and maps ----

struct OverlayWriter : public Behaviour {
    PG_COMPONENT(OverlayWriter)
public:
    // Adds one label in every overlay pass with the frame number in its text, so a leftover from
    // an earlier frame can be told from the current one.
    void OnOverlay() override { Overlay::Label({0, 0, 100, 20}, "frame " + std::to_string(Time::FrameCount()), {}); }
};

TEST_F(UiTest, OverlayLabelsAreKeptForOneFrame) {
    Build([&](Scene& s) { s.Create("Writer")->AddComponent<OverlayWriter>(); });
    Step();
    Step();
    // Two frames have each added a label. A size of 1 shows that the first was dropped, and the
    // empty current list shows that the finished frame was handed over and not copied.
    ASSERT_EQ(Overlay::LastFrame().size(), 1u);
    EXPECT_EQ(Overlay::LastFrame()[0].text, "frame " + std::to_string(Time::FrameCount()));
    EXPECT_TRUE(Overlay::Labels().empty());
}

TEST_F(UiTest, TheMiniMapFollowsItsTargetAndPlacesMarkers) {
    MiniMap* map = nullptr;
    SceneObject* truck = nullptr;
    Build([&](Scene& s) {
        map = s.Create("Map")->AddComponent<MiniMap>();
        map->viewRadius = 50;
        truck = s.Create("Truck");
        truck->transform.SetPosition({100, 0, 200});
        truck->AddComponent<MiniMapMarker>();
    });
    map->SetFollowTarget(truck);
    Step();
    // The centre is updated by the step, so the follow target has to be set before it.
    EXPECT_EQ(map->Centre(), (Vec3{100, 0, 200}));
    Vec2 p;
    // Map coordinates are offsets from the centre divided by the view radius: 25 / 50 = 0.5. The
    // point 100 away is beyond the radius of 50 and is reported as off the map.
    EXPECT_TRUE(map->MapPoint({125, 0, 200}, p));
    EXPECT_NEAR(p.x, 0.5f, 1e-5f);
    EXPECT_FALSE(map->MapPoint({200, 0, 200}, p));
    // Turned to face +x, the truck's forward points up the map.
    map->rotateWithTarget = true;
    truck->transform.SetEulerAngles({0, 90, 0});
    Step();
    EXPECT_TRUE(map->MapPoint({125, 0, 200}, p));
    // The same world point as before now lies straight ahead of the truck, so its 0.5 moves from
    // the x axis to the y axis.
    EXPECT_NEAR(p.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.y, 0.5f, 1e-4f);
    EXPECT_EQ(MiniMapMarker::Active().size(), 1u);
    // Deactivating the object takes its marker off the active list at once; no step runs before
    // the check.
    truck->SetActive(false);
    EXPECT_TRUE(MiniMapMarker::Active().empty());
}

}  // namespace
}  // namespace pg
