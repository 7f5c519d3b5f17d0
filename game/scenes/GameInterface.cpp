// The game scene's whole interface: the HUD with the driving and tool controls, the gauges, the
// maps and every dialog, wired to the components that answer them. Objects are named after the
// field that references them; buttons after the operation they call.
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/minimap/MiniMap.h"
#include "engine/terrain/Terrain.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Joystick.h"
#include "game/hud/BubbleInfoUGUI.h"
#include "game/hud/DelayShowObj.h"
#include "game/hud/FloatingMessage.h"
#include "game/hud/Generic_UI_Controllers.h"
#include "game/hud/HudBuild.h"
#include "game/hud/KeyboardHand.h"
#include "game/hud/MapControllers.h"
#include "game/hud/SoundManager.h"
#include "game/hud/UIManager.h"
#include "game/machines/ExcavatorDrivePanel.h"
#include "game/scenes/GameSceneParts.h"
#include "game/vehicle/Gauges.h"
#include "game/vehicle/SteeringWheelScript.h"

namespace pg {
namespace {
using namespace hud;

constexpr Vec2 kBottomLeft{0, 0}, kBottomRight{1, 0}, kTopLeft{0, 1}, kTopRight{1, 1}, kCentre{0.5f, 0.5f};
constexpr Vec2 kBottomCentre{0.5f, 0}, kTopCentre{0.5f, 1}, kRightMiddle{1, 0.5f};

// A control that calls one operation on press and another on release.
Button* HoldButton(Scene& s, SceneObject* parent, const std::string& type, const std::string& press,
                   const std::string& release, const std::string& label, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size,
                   OpArg pressArg = {}, OpArg releaseArg = {}, const std::string& sprite = "rounded",
                   Color color = palette::kButtonDark) {
    Button* b = MakeButton(s, parent, press, label, anchor, pivot, pos, size, color, sprite);
    b->onPress.AddByType(type, press, pressArg);
    b->onRelease.AddByType(type, release, releaseArg);
    return b;
}

Button* ClickButton(Scene& s, SceneObject* parent, SceneObject* target, const std::string& type, const std::string& op,
                    OpArg arg, const std::string& name, const std::string& label, Vec2 anchor, Vec2 pivot, Vec2 pos,
                    Vec2 size, Color color = palette::kButton, const std::string& sprite = "rounded") {
    Button* b = MakeButton(s, parent, name, label, anchor, pivot, pos, size, color, sprite);
    if (target) b->onClick.Add(target, type, op, arg);
    else b->onClick.AddByType(type, op, arg);
    return b;
}

SceneObject* FindTagged(Scene& s, const std::string& tag) {
    std::vector<SceneObject*> all;
    s.CollectObjects(all);
    for (SceneObject* o : all)
        if (o->CompareTag(tag)) return o;
    return nullptr;
}

}  // namespace

void BuildGameInterface(Scene& s) {
    EnsureUiRuntime(s);
    BuildFloatingMessage(s);

    SceneObject* ui = s.Create("GameInterface");
    auto* controllers = ui->AddComponent<Generic_UI_Controllers>();

    // Sounds: the music and the source the clicks play on.
    SceneObject* sound = s.Create("SoundManager", ui);
    auto* music = s.Create("BackGroundMusic", sound)->AddComponent<AudioSource>("music", true);
    music->playOnAwake = true;
    auto* general = s.Create("GeneralMusic", sound)->AddComponent<AudioSource>("ambience", true);
    auto* sm = sound->AddComponent<SoundManager>();
    sm->backGroundMusicSource = music;
    sm->generalMusicSource = general;

    // ---- the play interface ----
    SceneObject* main = CreateCanvas(s, "MainCanvas", 0);
    SceneObject* G = &controllers->Owner();

    // Top-left row: pause, camera view, full map.
    ClickButton(s, main, G, "Generic_UI_Controllers", "GamePause", true, "GamePauseTrue", "", kTopLeft, kTopLeft,
                {20, -20}, {80, 80}, palette::kButtonDark, "pause");
    ClickButton(s, main, nullptr, "CameraControler", "ChangeCamera", {}, "ChangeCamera", "", kTopLeft, kTopLeft,
                {115, -20}, {80, 80}, palette::kButtonDark, "camera");
    Button* zoomButton = MakeButton(s, main, "zoom", "", kTopLeft, kTopLeft, {210, -20}, {80, 80}, palette::kButtonDark, "map");
    // Between driving and tool controls.
    ClickButton(s, main, G, "Generic_UI_Controllers", "SwitchControls", {}, "SwitchControls", "TOOLS", kTopRight,
                kTopRight, {-20, -260}, {130, 70});

    // Driving controls: the truck's pedals and steering, or the excavator's tracks.
    SceneObject* drive = FullPanel(s, main, "VehicleControls", {0, 0, 0, 0}, false);
    SceneObject* excavatorDrive = FullPanel(s, drive, "ExcavatorDrive", {0, 0, 0, 0}, false);
    {
        struct Track {
            const char *name, *op, *sprite;
            Vec2 corner, pos;
        };
        const Track tracks[] = {{"ExcavatorForward", "DriveForward", "arrow-up", kBottomRight, {-20, 140}},
                                {"ExcavatorBack", "DriveReverse", "arrow-down", kBottomRight, {-20, 20}},
                                {"ExcavatorLeft", "LeftTurn", "arrow-left", kBottomLeft, {20, 20}},
                                {"ExcavatorRight", "RightTurn", "arrow-right", kBottomLeft, {160, 20}}};
        for (const Track& t : tracks) {
            Button* b = MakeButton(s, excavatorDrive, t.name, "", t.corner, t.corner, t.pos, {130, 110},
                                   palette::kButtonDark, t.sprite);
            b->onPress.AddByType("ExcavatorScript", t.op, true);
            b->onRelease.AddByType("ExcavatorScript", t.op, false);
        }
    }
    excavatorDrive->SetActive(false);
    SceneObject* race = &HoldButton(s, drive, "GameController", "RacePressed", "RaceRelease", "GO", kBottomRight,
                                    kBottomRight, {-20, 20}, {110, 160}, {}, {}, "pedal")
                             ->Owner();
    SceneObject* brake = &HoldButton(s, drive, "GameController", "BreakPressed", "BreakReleased", "BRAKE", kBottomRight,
                                     kBottomRight, {-139.4f, 7}, {110, 110})
                              ->Owner();
    SceneObject* reverse = &HoldButton(s, drive, "GameController", "ReversePressed", "ReverseRelease", "R", kBottomRight,
                                       kBottomRight, {-265, 20}, {100, 110}, {}, {}, "pedal")
                               ->Owner();
    SceneObject* steerButtons = CreateUiObject(s, drive, "SteerButtons", kBottomLeft, kBottomLeft, {20, 20}, {300, 130});
    HoldButton(s, steerButtons, "GameController", "LeftTurn", "Turnreleased", "", kBottomLeft, kBottomLeft, {0, 0},
               {130, 130}, {}, {}, "arrow-left");
    HoldButton(s, steerButtons, "GameController", "RightTurn", "Turnreleased", "", kBottomRight, kBottomRight, {0, 0},
               {130, 130}, {}, {}, "arrow-right");
    SceneObject* wheel = Panel(s, drive, "SteeringWheel", kBottomLeft, kCentre, {145, 130}, {230, 230},
                               {1, 1, 1, 0.95f}, "wheel");
    auto* wheelScript = wheel->AddComponent<SteeringWheelScript>();
    wheelScript->UI_Element = wheel->GetComponent<Image>();
    wheel->SetActive(false);

    std::vector<Ref<SceneObject>> truckOnly{race, brake, reverse};

    // Tool controls, one child per machine index.
    SceneObject* tools = FullPanel(s, main, "VehicleToolControls", {0, 0, 0, 0}, false);
    SceneObject* dumperTools = FullPanel(s, tools, "DumperTools", {0, 0, 0, 0}, false);
    {
        SceneObject* stick = Panel(s, dumperTools, "DumperStick", kBottomRight, kBottomRight, {-40, 40}, {200, 200},
                                   {1, 1, 1, 0.35f}, "stick-base");
        auto* j = stick->AddComponent<Joystick>("", "Vertical1");
        SceneObject* knob = Panel(s, stick, "Knob", kCentre, kCentre, {0, 0}, {90, 90}, {1, 1, 1, 0.8f}, "stick-knob");
        knob->GetComponent<Image>()->raycastTarget = false;
        j->knob = knob;
    }
    dumperTools->SetActive(false);
    SceneObject* excavatorTools = FullPanel(s, tools, "ExcavatorTools", {0, 0, 0, 0}, false);
    {
        auto stick = [&](const std::string& name, Vec2 corner, Vec2 pos, const char* h, const char* v) {
            SceneObject* o = Panel(s, excavatorTools, name, corner, corner, pos, {200, 200}, {1, 1, 1, 0.35f}, "stick-base");
            auto* j = o->AddComponent<Joystick>(h, v);
            SceneObject* knob = Panel(s, o, "Knob", kCentre, kCentre, {0, 0}, {90, 90}, {1, 1, 1, 0.8f}, "stick-knob");
            knob->GetComponent<Image>()->raycastTarget = false;
            j->knob = knob;
        };
        stick("ExcavatorStickLeft", kBottomLeft, {40, 40}, "Horizontal1", "Vertical1");
        stick("ExcavatorStickRight", kBottomRight, {-40, 40}, "Horizontal", "Vertical");
        const std::pair<const char*, const char*> driveButtons[] = {
            {"DriveForward", "arrow-up"}, {"DriveReverse", "arrow-down"}, {"LeftTurn", "arrow-left"}, {"RightTurn", "arrow-right"}};
        float x = -165;
        for (auto& [op, sprite] : driveButtons) {
            HoldButton(s, excavatorTools, "ExcavatorScript", op, op, "", kBottomCentre, kBottomCentre, {x, 20}, {100, 100},
                       true, false, sprite, Color{0.92f, 0.92f, 0.96f, 0.85f});
            x += 110;
        }
        ClickButton(s, excavatorTools, nullptr, "ExcavatorScript", "DriveTogle", {}, "DriveTogle", "DRIVE", kBottomCentre,
                    kBottomCentre, {0, 135}, {140, 50}, palette::kButtonDark);
    }
    excavatorTools->SetActive(false);
    tools->SetActive(false);

    // Gauges: a round rev dial on the left (its scale sweeps 270 degrees clockwise from the lower
    // left, as the needle does), the speed on the right. At the bottom between the steering and
    // the pedals: the top middle stays open for the goals' beams far ahead. The tracks have no
    // speed, gear or revs to show, so the gauges are the truck's only.
    SceneObject* gauges = CreateUiObject(s, main, "Gauges", kBottomCentre, kBottomCentre, {0, 10}, {300, 130});
    truckOnly.push_back(gauges);
    auto* gui = gauges->AddComponent<GUIController>();
    {
        Panel(s, gauges, "Backing", kCentre, kCentre, {0, 0}, {300, 130}, {0.05f, 0.05f, 0.08f, 0.7f}, "rounded")
            ->GetComponent<Image>()
            ->raycastTarget = false;
        SceneObject* dial = Panel(s, gauges, "Dial", {0, 0.5f}, {0, 0.5f}, {8, 0}, {120, 120}, {1, 1, 1, 0.9f}, "gauge");
        dial->GetComponent<Image>()->raycastTarget = false;
        // The needle turns about the dial's centre; at no turn it points right, which is how the
        // gauges' angles count (0 right, 90 up).
        SceneObject* needle = CreateUiObject(s, dial, "rpmNeedle", kCentre, kCentre, {0, 0}, {0, 0});
        SceneObject* needleImage = Panel(s, needle, "NeedleImage", kCentre, {0.5f, 0.12f}, {0, 0}, {10, 56}, palette::kBad,
                                         "needle");
        needleImage->GetComponent<Image>()->raycastTarget = false;
        needleImage->transform.SetLocalEulerAngles({0, 0, -90});
        Panel(s, dial, "Hub", kCentre, kCentre, {0, 0}, {16, 16}, {0.9f, 0.9f, 0.9f, 1}, "circle")
            ->GetComponent<Image>()
            ->raycastTarget = false;
        gui->rpmNeedle = needle;
        gui->gearUI = Label(s, dial, "gearUI", "", 26, {0.5f, 0.12f}, kCentre, {0, 0}, {50, 30}, palette::kButton);
        gui->speedUI = Label(s, gauges, "speedUI", "0", 48, {0.7f, 0.6f}, kCentre, {0, 0}, {150, 56});
        gui->unitUI = Label(s, gauges, "unitUI", "km/h", 22, {0.7f, 0.22f}, kCentre, {0, 0}, {150, 28});
        // The axle buttons are part of the HUD, under the dialogs made below.
        gui->canvas = CreateUiObject(s, main, "AxleButtons", kBottomLeft, kBottomLeft, {0, 0}, {0, 0});
        gui->transaxleButtonPrefab = [](Scene& sc, SceneObject* parent) -> SceneObject* {
            // Placed in pixels 50 apart from x = 100, so it stays small enough to fit a phone's scale.
            Button* b = MakeButton(sc, parent, "TransaxleButton", "Axle", kBottomLeft, kCentre, {0, 0}, {110, 28},
                                   palette::kButtonDark);
            return &b->Owner();
        };
        // The drive aids in a column under the axle buttons, clear of the steering below them.
        SceneObject* G2 = gauges;
        gui->absToggle = &ClickButton(s, main, G2, "GUIController", "ToggleAbs", 0, "ToggleAbs", "ABS", kBottomLeft, kBottomLeft,
                                      {45, 388}, {110, 46}, palette::kButtonDark)
                              ->Owner();
        gui->awdToggle = &ClickButton(s, main, G2, "GUIController", "ToggleAwd", 0, "ToggleAwd", "AWD", kBottomLeft, kBottomLeft,
                                      {45, 334}, {110, 46}, palette::kButtonDark)
                              ->Owner();
        gui->toggleOnColor = palette::kGood;
        gui->toggleOffColor = palette::kButtonDark;
        truckOnly.push_back(gui->absToggle);
        truckOnly.push_back(gui->awdToggle);
        ClickButton(s, main, G2, "GUIController", "levelReset", {}, "levelReset", "RESET", kBottomLeft, kBottomLeft,
                    {45, 280}, {110, 46}, palette::kButtonDark);
    }

    // ---- dialogs ----
    // Wide enough for the longest objective on one line.
    SceneObject* objective = Dialog(s, main, "ObjectiveDialoge", "OBJECTIVE", {960, 380});
    Text* objectiveText = Label(s, DialogBox(objective), "objectiveDialogeText", "", 28, kCentre, kCentre, {0, 20},
                                {920, 200});
    ClickButton(s, DialogBox(objective), G, "Generic_UI_Controllers", "ObjectiveOk", {}, "ObjectiveOk", "OK",
                kBottomCentre, kBottomCentre, {0, 30}, {200, 70});

    SceneObject* howTo = Dialog(s, main, "HowToPlayDialoge", "CHOOSE YOUR STEERING", {760, 400});
    SceneObject* marks[3] = {};
    {
        const char* labels[3] = {"WHEEL", "BUTTONS", "TILT"};
        const char* sprites[3] = {"wheel", "arrow-right", "tilt"};
        const char* markNames[3] = {"steerSelected", "buttonSelected", "tiltSelected"};
        for (int i = 0; i < 3; ++i) {
            Button* b = ClickButton(s, DialogBox(howTo), G, "Generic_UI_Controllers", "SwitchSteer", i + 1,
                                    "SwitchSteer" + std::to_string(i + 1), "", kCentre, kCentre,
                                    {-240.0f + 240.0f * static_cast<float>(i), 10}, {180, 180},
                                    Color{0.85f, 0.87f, 0.92f, 1}, sprites[i]);
            Label(s, &b->Owner(), "Caption", labels[i], 24, kBottomCentre, {0.5f, 1}, {0, -8}, {180, 34});
            SceneObject* mark = Panel(s, &b->Owner(), markNames[i], kTopRight, kCentre, {-10, -10}, {48, 48},
                                      palette::kGood, "tick");
            mark->GetComponent<Image>()->raycastTarget = false;
            mark->SetActive(false);
            marks[i] = mark;
        }
    }
    controllers->steerSelected = marks[0];
    controllers->buttonSelected = marks[1];
    controllers->tiltSelected = marks[2];

    SceneObject* help = Dialog(s, main, "helpScreen", "TOOL CONTROLS", {720, 420});
    Text* helpText = Label(s, DialogBox(help), "HelpText", "", 26, kCentre, kCentre, {0, 0}, {660, 220});
    ClickButton(s, DialogBox(help), G, "Generic_UI_Controllers", "HelpScreenCross", {}, "HelpScreenCross", "", kTopRight,
                kCentre, {-10, -10}, {64, 64}, palette::kBad, "cross");

    SceneObject* pause = Dialog(s, main, "PauseDialoge", "PAUSED");
    ClickButton(s, DialogBox(pause), G, "Generic_UI_Controllers", "GamePause", false, "GamePauseFalse", "RESUME", kCentre,
                kCentre, {0, 40}, {260, 66});
    ClickButton(s, DialogBox(pause), G, "Generic_UI_Controllers", "GameRestart", {}, "GameRestart", "RESTART", kCentre,
                kCentre, {-140, -70}, {240, 66}, palette::kButtonDark);
    ClickButton(s, DialogBox(pause), G, "Generic_UI_Controllers", "MainMenu", {}, "MainMenu", "MENU", kCentre, kCentre,
                {140, -70}, {240, 66}, palette::kButtonDark);

    auto endDialog = [&](const std::string& name, const std::string& title, bool next) {
        SceneObject* d = Dialog(s, main, name, title);
        // The box pops in; the dimmer is there at once, so nothing behind can be pressed meanwhile.
        DialogBox(d)->AddComponent<DelayShowObj>();
        if (next)
            ClickButton(s, DialogBox(d), G, "Generic_UI_Controllers", "NextLevel", {}, "NextLevel", "NEXT", kCentre,
                        kCentre, {0, 40}, {260, 66}, palette::kGood);
        ClickButton(s, DialogBox(d), G, "Generic_UI_Controllers", "GameCompleteRestart", {}, "GameCompleteRestart",
                    "RESTART", kCentre, kCentre, {-140, -70}, {240, 66}, palette::kButtonDark);
        ClickButton(s, DialogBox(d), G, "Generic_UI_Controllers", "MainMenu", {}, "MainMenu", "MENU", kCentre, kCentre,
                    {140, -70}, {240, 66}, palette::kButtonDark);
        return d;
    };
    SceneObject* complete = endDialog("GameCompleteDialoge", "LEVEL COMPLETE", true);
    SceneObject* complete2 = endDialog("GameCompleteDialoge2", "WELL DONE", true);

    SceneObject* fail = Dialog(s, main, "GameFailDialoge", "LEVEL FAILED");
    DialogBox(fail)->AddComponent<DelayShowObj>();
    ClickButton(s, DialogBox(fail), G, "Generic_UI_Controllers", "GameRestart", {}, "GameRestart", "RESTART", kCentre,
                kCentre, {-140, -40}, {240, 66});
    ClickButton(s, DialogBox(fail), G, "Generic_UI_Controllers", "MainMenu", {}, "MainMenu", "MENU", kCentre, kCentre,
                {140, -40}, {240, 66}, palette::kButtonDark);

    SceneObject* revive = Dialog(s, main, "revivePanel", "REVIVE YOUR MACHINE?");
    ClickButton(s, DialogBox(revive), G, "Generic_UI_Controllers", "Watch", {}, "Watch", "WATCH VIDEO", kCentre, kCentre,
                {0, 30}, {300, 70}, palette::kGood);
    ClickButton(s, DialogBox(revive), G, "Generic_UI_Controllers", "CancelWatch", {}, "CancelWatch", "NO THANKS", kCentre,
                kCentre, {0, -70}, {300, 60}, palette::kButtonDark);

    SceneObject* rate = Dialog(s, main, "RateUsDialoge", "ENJOYING THE GAME?");
    ClickButton(s, DialogBox(rate), G, "Generic_UI_Controllers", "RateUsOk", {}, "RateUsOk", "RATE US", kCentre, kCentre,
                {0, 30}, {280, 70}, palette::kGood);
    ClickButton(s, DialogBox(rate), G, "Generic_UI_Controllers", "RateUsLater", {}, "RateUsLater", "LATER", kCentre,
                kCentre, {0, -70}, {280, 60}, palette::kButtonDark);

    // ---- maps ----
    // Under the main canvas, so its dialogs and their dimmers cover the map.
    SceneObject* miniCanvas = CreateCanvas(s, "minimapCanvas", -1);
    SceneObject* miniDisplay = Panel(s, miniCanvas, "MiniMap", kTopRight, kTopRight, {-20, -20}, {220, 220},
                                     {0.1f, 0.15f, 0.1f, 0.85f}, "circle");
    miniDisplay->GetComponent<Image>()->raycastTarget = false;
    auto* miniMap = miniDisplay->AddComponent<MiniMap>();
    miniMap->display = miniDisplay;

    // The full map looks straight down on the whole terrain.
    SceneObject* mapCamera = s.Create("mapCamera");
    auto* mapView = mapCamera->AddComponent<MapCamera>();
    for (SceneObject* root : s.Roots())
        if (auto* terrain = root->GetComponent<Terrain>(); terrain && terrain->data) {
            Vec3 size = terrain->data->Size();
            mapView->centre = root->transform.Position() + Vec3{size.x * 0.5f, 0, size.z * 0.5f};
            mapView->viewRadius = std::max(size.x, size.z) * 0.55f;
        }
    mapCamera->transform.SetPosition(mapView->centre + Vec3{0, 400, 0});
    mapCamera->transform.SetEulerAngles({90, 0, 0});
    mapCamera->SetActive(false);
    SceneObject* mapCanvas = CreateCanvas(s, "MapCanvas", 2);
    Button* cross = ClickButton(s, mapCanvas, nullptr, "MapController", "Cross", {}, "Cross", "", kTopRight, kTopRight,
                                {-20, -20}, {80, 80}, palette::kBad, "cross");
    cross->Owner().SetActive(false);

    SceneObject* maps = s.Create("Maps", ui);
    maps->AddComponent<MiniMapManager>()->target = miniMap;
    maps->AddComponent<MapManager>();
    auto* mapController = maps->AddComponent<MapController>();
    mapController->mainCanvas = main;
    mapController->minimapCanvas = miniCanvas;
    mapController->mapCamera = mapCamera;
    mapController->MainCamera = FindTagged(s, "MainCamera");
    mapController->crossBtn = &cross->Owner();
    zoomButton->onClick.Add(maps, "MapController", "zoom");
    cross->onClick.Clear();
    cross->onClick.Add(maps, "MapController", "Cross");

    // ---- the controller, last so every panel exists ----
    auto* manager = s.Create("UIManager", ui)->AddComponent<UIManager>();
    manager->SteeringWheel = wheel;
    manager->SteerButtons = steerButtons;
    manager->BrakeButton = brake;
    manager->VehicleControls = drive;
    manager->VehicleToolControls = tools;
    manager->HowToPlayDialoge = howTo;
    manager->ObjectiveDialoge = objective;
    manager->objectiveDialogeText = objectiveText;
    manager->PauseDialoge = pause;
    manager->GameCompleteDialoge = complete;
    manager->GameCompleteDialoge2 = complete2;
    manager->GameFailDialoge = fail;
    manager->RateUsDialoge = rate;
    manager->helpScreen = help;
    manager->revivePanel = revive;

    // After the controller: on a steering choice it hides again what the controller showed.
    auto* panels = s.Create("DrivePanels", ui)->AddComponent<ExcavatorDrivePanel>();
    panels->excavatorControls = excavatorDrive;
    panels->truckControls = truckOnly;
    panels->truckSteering = {steerButtons, wheel};
    panels->helpText = helpText;
    panels->excavatorHelp =
        "Left stick: turn the cab, raise the boom.\nRight stick: move the arm, curl the bucket.\n"
        "Dig with the bucket curled in, lift it,\nswing over the truck and tip it out.\n"
        "Arrows drive. TOOLS: back to driving.";
    panels->truckHelp = "Move the stick to raise and lower the body\nand tip out the load.\nPress TOOLS again to drive.";

    s.Create("KeyboardHand", ui)->AddComponent<KeyboardHand>();
}

}  // namespace pg
