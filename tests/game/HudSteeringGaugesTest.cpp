// The on-screen steering wheel driven through the real event system, and the driving gauges.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Screen.h"
#include "game/vehicle/CameraDefault.h"
#include "game/vehicle/CarController.h"
#include "game/vehicle/Gauges.h"
#include "game/vehicle/SteeringWheelScript.h"

namespace pg {
namespace {

constexpr int kScene = 72;
constexpr Vec2 kCentre{200, 200};

Vec2 OnCircle(float degreesFromUp, float radius = 80) {
    float r = degreesFromUp * kDeg2Rad;
    return {kCentre.x + radius * std::sin(r), kCentre.y + radius * std::cos(r)};
}

class WheelTest : public ::testing::Test {
protected:
    void SetUp() override {
        SteeringWheelScript::wheelAngle = 0;
        SteeringWheelScript::wheelPrevAngle = 0;
        engine = std::make_unique<Engine>();
        SceneManager::Register({kScene, "wheel", {[this](Scene& s) {
                                    EnsureUiRuntime(s);
                                    SceneObject* canvas = CreateCanvas(s, "Canvas");
                                    // Turned about its middle, as a wheel is.
                                    wheelObj = CreateUiObject(s, canvas, "Wheel", {0, 0}, {0.5f, 0.5f}, {200, 200}, {200, 200});
                                    auto* img = wheelObj->AddComponent<Image>();
                                    // An entry the scene already had stays first.
                                    EnsureEventTrigger(wheelObj)->Add(PointerEventType::PointerClick,
                                                                      [this](PointerEventData&) { ++clicks; });
                                    wheel = wheelObj->AddComponent<SteeringWheelScript>();
                                    wheel->UI_Element = img;
                                }}});
        engine->Start(kScene);
        Step();
    }
    void TearDown() override {
        engine.reset();
        SteeringWheelScript::wheelAngle = 0;
    }
    void Step(double dt = 1.0 / 60) { engine->Step(dt); }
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
    float Angle() const { return SteeringWheelScript::wheelAngle; }

    std::unique_ptr<Engine> engine;
    SceneObject* wheelObj = nullptr;
    SteeringWheelScript* wheel = nullptr;
    int clicks = 0;
};

TEST_F(WheelTest, SetUpFindsTheCentreAndAddsItsEntriesAfterTheScenes) {
    EXPECT_EQ(wheel->CenterPoint(), kCentre);
    auto* t = wheelObj->GetComponent<EventTrigger>();
    ASSERT_TRUE(t->triggers);
    ASSERT_EQ(t->triggers->size(), 4u);
    EXPECT_EQ((*t->triggers)[0].eventID, PointerEventType::PointerClick);
    EXPECT_EQ((*t->triggers)[1].eventID, PointerEventType::PointerDown);
    EXPECT_EQ((*t->triggers)[2].eventID, PointerEventType::Drag);
    EXPECT_EQ((*t->triggers)[3].eventID, PointerEventType::PointerUp);
}

TEST_F(WheelTest, AFullClockwiseTurnStopsAtTheClamp) {
    Down(OnCircle(0));
    EXPECT_TRUE(wheel->IsHeld());
    for (int deg = 10; deg <= 360; deg += 10) MoveTo(OnCircle(static_cast<float>(deg) - 0.01f));
    EXPECT_FLOAT_EQ(Angle(), 200.0f);
    EXPECT_FLOAT_EQ(SteeringWheelScript::GetClampedValue(), 1.0f);
    // Held, it does not return; the image shows the turn clockwise.
    Step();
    EXPECT_FLOAT_EQ(Angle(), 200.0f);
    EXPECT_NEAR(wheelObj->transform.LocalEulerAngles().z, 160.0f, 1e-3f);  // -200 read in [0, 360)
    // Anticlockwise on either half turns the other way.
    for (int deg = 350; deg >= 200; deg -= 10) MoveTo(OnCircle(static_cast<float>(deg)));
    EXPECT_NEAR(Angle(), 200.0f - 10.0f - 150.0f, 0.05f);
    Up(OnCircle(200));
    EXPECT_FALSE(wheel->IsHeld());
}

TEST_F(WheelTest, DragCases) {
    struct Case {
        const char* what;
        std::vector<Vec2> path;  // press at the first point, drag through the rest
        float angle;
    };
    const float a2657 = std::atan2(5.0f, 10.0f) * kRad2Deg;
    const Case cases[] = {
        {"inside the dead zone nothing turns", {OnCircle(0), {205, 210}, {190, 195}}, 0},
        // The angle is remembered inside the dead zone, so only the movement outside counts.
        {"leaving the dead zone", {OnCircle(0), {205, 210}, {300, 200}}, 90 - a2657},
        {"straight up the vertical line", {{200, 260}, {200, 300}, {200, 350}}, 0},
        {"the right half clockwise", {OnCircle(10), OnCircle(60)}, 50},
        {"the left half clockwise", {OnCircle(300), OnCircle(350)}, 50},
        {"the left half anticlockwise", {OnCircle(340), OnCircle(280)}, -60},
        // Crossing the line counts the new angle minus the old with the new side's sign.
        {"crossing to the left", {{230, 260}, {150, 250}}, -(45 - a2657)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        SteeringWheelScript::wheelAngle = 0;
        Down(c.path[0]);
        EXPECT_TRUE(wheel->IsHeld());
        for (size_t i = 1; i < c.path.size(); ++i) MoveTo(c.path[i]);
        EXPECT_NEAR(Angle(), c.angle, 1e-3f);
        Time::SetTimeScale(0);  // so the release does not turn it back before we look
        Up(c.path.back());
        EXPECT_NEAR(Angle(), c.angle, 1e-3f);
        Time::SetTimeScale(1);
    }
}

TEST_F(WheelTest, LetGoItReturnsAtItsSpeedOnGameTime) {
    SteeringWheelScript::wheelAngle = 100;
    Time::SetTimeScale(0);
    for (int i = 0; i < 60; ++i) Step();
    EXPECT_FLOAT_EQ(Angle(), 100);
    Time::SetTimeScale(1);
    for (int i = 0; i < 15; ++i) Step(0.02);
    EXPECT_NEAR(Angle(), 40, 1e-3f);
    for (int i = 0; i < 10; ++i) Step(0.02);
    EXPECT_NEAR(Angle(), 0, 1e-3f);
    EXPECT_EQ(Angle(), 0.0f);
    // Negative angles come back up; a small angle is zeroed in one step, not overshot.
    SteeringWheelScript::wheelAngle = -0.5f;
    Step(1.0 / 60);
    EXPECT_EQ(Angle(), 0.0f);
    SteeringWheelScript::wheelAngle = -50;
    Step(0.1);
    EXPECT_NEAR(Angle(), -30, 1e-3f);
}

// A resize (or fullscreen) moves the wheel with the layout; a half turn must still read as one.
TEST_F(WheelTest, AResizeMovesTheCentreAndAHalfTurnStillReadsAsOne) {
    Screen::SetSize(2560, 1440);  // the canvas scales twice: the wheel's centre moves to (400, 400)
    const Vec2 centre{400, 400};
    auto onCircle = [&](float deg) {
        float r = deg * kDeg2Rad;
        return Vec2{centre.x + 160 * std::sin(r), centre.y + 160 * std::cos(r)};
    };
    Step();
    EXPECT_NEAR(wheel->CenterPoint().x, centre.x, 1e-3f);
    EXPECT_NEAR(wheel->CenterPoint().y, centre.y, 1e-3f);
    Down(onCircle(0));
    for (int deg = 15; deg <= 180; deg += 15) MoveTo(onCircle(static_cast<float>(deg) - 0.01f));
    EXPECT_NEAR(SteeringWheelScript::GetClampedValue(), 0.9f, 1e-3f);
    Up(onCircle(179.99f));
    // Back to the old size with no frame between: the press itself re-measures.
    SteeringWheelScript::wheelAngle = 0;
    Screen::SetSize(1280, 720);
    Down(OnCircle(0));
    MoveTo(OnCircle(90));
    EXPECT_NEAR(Angle(), 90, 1e-3f);
}

// ---- gauges ----

class GaugeTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<Engine>();
        SceneManager::Register({kScene + 1, "gauges", {[this](Scene& s) {
                                    EnsureUiRuntime(s);
                                    canvas = CreateCanvas(s, "Canvas");
                                    SceneObject* machine = s.Create("Truck");
                                    car = machine->AddComponent<CarController>();
                                    car->SetEnabled(false);  // its fields only, no drivetrain
                                    car->axleInfos.resize(2);
                                    car->axleInfos[0].motor = true;
                                    car->axleInfos[1].motor = true;
                                    SceneObject* cam = s.Create("Camera");
                                    orbit = cam->AddComponent<CameraDefault>();
                                    orbit->SetEnabled(false);
                                    orbit->SetTargetLookAt(&machine->transform);
                                    SceneObject* hud = s.Create("Hud", canvas);
                                    hud->AddComponent<RectTransform>()->Stretch();
                                    gui = hud->AddComponent<GUIController>();
                                    gui->orbitCamera = orbit;
                                    gui->canvas = canvas;
                                    auto text = [&](const char* n) {
                                        return CreateUiObject(s, hud, n, {0, 0}, {0, 0}, {0, 0}, {100, 30})->AddComponent<Text>();
                                    };
                                    gui->speedUI = text("speed");
                                    gui->unitUI = text("unit");
                                    gui->gearUI = text("gear");
                                    gui->rpmNeedle = CreateUiObject(s, hud, "needle", {0, 0}, {0, 0}, {0, 0}, {4, 40});
                                    gui->transaxleButtonPrefab = [](Scene& sc, SceneObject* parent) {
                                        SceneObject* b = CreateUiObject(sc, parent, "Axle", {0, 0}, {0.5f, 0.5f}, {0, 0}, {120, 30});
                                        b->AddComponent<Image>();
                                        b->AddComponent<Button>();
                                        CreateUiObject(sc, b, "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {120, 30})
                                            ->AddComponent<Text>();
                                        return b;
                                    };
                                }}});
        engine->Start(kScene + 1);
        Step();
    }
    void Step() { engine->Step(1.0 / 60); }
    std::string Label(int i) { return gui->transaxleButtons[static_cast<size_t>(i)]->GetComponentInChildren<Text>(true)->text; }

    std::unique_ptr<Engine> engine;
    SceneObject* canvas = nullptr;
    CarController* car = nullptr;
    CameraDefault* orbit = nullptr;
    GUIController* gui = nullptr;
};

TEST_F(GaugeTest, SpeedUnitAndGearShowAFrameLate) {
    struct Case {
        float mps;
        bool metric;
        int gear;
        const char *speed, *unit, *gearText;
    };
    // The number matches its unit: 10 m/s is 36 km/h and 22.37 mph; 40 km/h shows 40.
    const Case cases[] = {{10, true, 1, "36", "km/h", "N"},       {10, false, 7, "22", "mph", "6"},
                          {40 / 3.6f, true, 4, "40", "km/h", "3"}, {100 / 3.6f, false, 5, "62", "mph", "4"},
                          {0, true, 0, "0", "km/h", "R"},          {2.5f, true, 21, "9", "km/h", "20"},
                          {0.5f, true, 2, "2", "km/h", "1"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.speed);
        car->speed = c.mps;
        car->transmission.gear = c.gear;
        gui->isMetric = c.metric;
        Step();
        Step();  // texts show the values read in the previous frame
        EXPECT_EQ(gui->speedUI->text, c.speed);
        EXPECT_EQ(gui->unitUI->text, c.unit);
        EXPECT_EQ(gui->gearUI->text, c.gearText);
    }
    // Halves go to the even neighbour: 2.5 km/h shows 2, 3.5 shows 4.
    EXPECT_EQ(GUIController::SpeedFor(2.5f / 3.6f, true), 2);
    EXPECT_EQ(GUIController::SpeedFor(3.5f / 3.6f, true), 4);
    // A gear index outside the table leaves the label.
    car->transmission.gear = 30;
    Step();
    Step();
    EXPECT_EQ(gui->gearUI->text, "1");
}

TEST_F(GaugeTest, TheNeedleSweepsFromZeroToTheEnginesMaximum) {
    // Full scale is the looked-at engine's maximum, not the setting it starts with.
    ASSERT_EQ(car->engine.maxRpm, 4200.0f);
    EXPECT_EQ(gui->maxRpm, 4200.0f);
    struct Case {
        float revs, angle;
    };
    for (Case c : {Case{0, 225}, Case{1050, 157.5f}, Case{2100, 90}, Case{3570, 355.5f}, Case{4200, 315},
                   Case{5000, 315}, Case{-300, 225}})  // past either end it holds at the end of the scale
        EXPECT_NEAR(gui->NeedleAngle(c.revs), c.angle, 1e-3f) << c.revs;
    // The needle follows the engine at six per second of game time, and stands still paused.
    car->engine.currentRpm = 2100;
    Step();
    EXPECT_NEAR(gui->Rpm(), 2100 * 0.1f, 1e-2f);
    for (int i = 0; i < 300; ++i) Step();
    EXPECT_NEAR(gui->Rpm(), 2100, 1);
    EXPECT_NEAR(gui->rpmNeedle->transform.EulerAngles().z, 90, 0.05f);
    Time::SetTimeScale(0);
    car->engine.currentRpm = 0;
    Step();
    EXPECT_NEAR(gui->Rpm(), 2100, 1);
    Time::SetTimeScale(1);
    // Another engine, another scale.
    car->engine.maxRpm = 6000;
    Step();
    EXPECT_NEAR(gui->NeedleAngle(3000), 90, 1e-3f);
}

TEST_F(GaugeTest, TheDriveAidTogglesShowWhetherTheyAreOn) {
    auto toggle = [&](const char* name) {
        SceneObject* b = CreateUiObject(*engine->ActiveScene(), canvas, name, {0, 0}, {0, 0}, {0, 0}, {110, 46});
        b->AddComponent<Image>();
        b->AddComponent<Button>();
        CreateUiObject(*engine->ActiveScene(), b, "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {110, 46})->AddComponent<Text>("", 20);
        return b;
    };
    gui->absToggle = toggle("ToggleAbs");
    gui->awdToggle = toggle("ToggleAwd");
    auto label = [](const Ref<SceneObject>& b) { return b->GetComponentInChildren<Text>(true)->text; };
    auto colour = [](const Ref<SceneObject>& b) { return b->GetComponent<Image>()->color; };
    car->abs = true;
    car->awd = false;
    Step();
    EXPECT_EQ(label(gui->absToggle), "ABS ON");
    EXPECT_EQ(colour(gui->absToggle), gui->toggleOnColor);
    EXPECT_EQ(label(gui->awdToggle), "AWD OFF");
    EXPECT_EQ(colour(gui->awdToggle), gui->toggleOffColor);
    // A press shows the new state at once; a change made elsewhere (a key) by the next frame.
    gui->ToggleAbs(0);
    EXPECT_EQ(label(gui->absToggle), "ABS OFF");
    EXPECT_EQ(colour(gui->absToggle), gui->toggleOffColor);
    car->awd = true;
    Step();
    EXPECT_EQ(label(gui->awdToggle), "AWD ON");
    EXPECT_EQ(colour(gui->awdToggle), gui->toggleOnColor);
}

TEST_F(GaugeTest, AxleButtonsKeepOneAxleDriven) {
    ASSERT_EQ(gui->transaxleButtons.size(), 2u);
    EXPECT_EQ(Label(0), "Axle 1 [powered]");
    // Placed from the top-left in pixels, 50 apart.
    Vec3 p0 = gui->transaxleButtons[0]->transform.Position(), p1 = gui->transaxleButtons[1]->transform.Position();
    EXPECT_NEAR(p0.x, 100, 1e-3f);
    EXPECT_NEAR(p0.y, 720 - 200, 1e-3f);
    EXPECT_NEAR(p1.y, 720 - 250, 1e-3f);
    struct Step_ {
        int axle;
        bool motor0, motor1;
        const char* label;
    };
    const Step_ steps[] = {{0, false, true, "Axle 1 [passive]"},
                           {1, false, true, "Axle 2 [powered]"},  // the last driven axle stays driven
                           {0, true, true, "Axle 1 [powered]"},   // a passive axle always becomes driven
                           {1, true, false, "Axle 2 [passive]"}};
    for (auto& s : steps) {
        // Through the button's own binding, as a click would.
        gui->transaxleButtons[static_cast<size_t>(s.axle)]->GetComponent<Button>()->onClick.Invoke();
        EXPECT_EQ(car->axleInfos[0].motor, s.motor0);
        EXPECT_EQ(car->axleInfos[1].motor, s.motor1);
        EXPECT_EQ(Label(s.axle), s.label);
    }
    bool abs = car->abs, awd = car->awd;
    gui->ToggleAbs(5);
    gui->ToggleAwd(0);
    EXPECT_NE(car->abs, abs);
    EXPECT_NE(car->awd, awd);
}

TEST_F(GaugeTest, ASingleDrivenAxleNeverGoesPassiveAndANewTargetRebuilds) {
    SceneObject* other = engine->ActiveScene()->Create("Other");
    auto* single = other->AddComponent<CarController>();
    single->SetEnabled(false);
    single->axleInfos.resize(1);
    single->axleInfos[0].motor = true;
    Ref<SceneObject> oldButton(gui->transaxleButtons[0].Get());
    orbit->SetTargetLookAt(&other->transform);
    Step();  // read
    Step();  // noticed and rebuilt
    EXPECT_EQ(gui->transaxleButtons.size(), 1u);
    Step();
    EXPECT_TRUE(!oldButton || oldButton->IsMarkedForDestroy() || gui->transaxleButtons[0].Get() != oldButton.Get());
    gui->ToggleAxle(0);
    gui->ToggleAxle(0);
    EXPECT_TRUE(single->axleInfos[0].motor);
    EXPECT_EQ(Label(0), "Axle 1 [powered]");
    // Nothing looked at: the gauges wait.
    orbit->SetTargetLookAt(nullptr);
    Step();
    Step();
    gui->ToggleAbs(0);
    EXPECT_TRUE(gui->transaxleButtons.empty());
}

// With no orbit given, the gauges follow the main camera's orbit, and a new main camera
// (the old one untagged) takes over.
TEST_F(GaugeTest, WithNoOrbitGivenTheMainCameraDecidesAndANewOneTakesOver) {
    Scene& s = *engine->ActiveScene();
    orbit->Owner().SetTag("MainCamera");
    gui->orbitCamera = nullptr;
    SceneObject* other = s.Create("Other");
    auto* single = other->AddComponent<CarController>();
    single->SetEnabled(false);
    single->axleInfos.resize(1);
    single->axleInfos[0].motor = true;
    Step();
    Step();
    EXPECT_EQ(gui->transaxleButtons.size(), 2u) << "the tagged camera looks at the truck";

    SceneObject* cam2 = s.Create("Camera2");
    auto* orbit2 = cam2->AddComponent<CameraDefault>();
    orbit2->SetEnabled(false);
    orbit2->SetTargetLookAt(&other->transform);
    cam2->SetTag("MainCamera");
    orbit->Owner().SetTag("Untagged");
    Step();
    Step();
    EXPECT_EQ(gui->transaxleButtons.size(), 1u) << "the new main camera looks at the single-axle machine";

    cam2->SetActive(false);
    orbit->Owner().SetTag("MainCamera");
    Step();
    Step();
    EXPECT_EQ(gui->transaxleButtons.size(), 2u) << "an inactive camera is no main camera";
}

}  // namespace
}  // namespace pg
