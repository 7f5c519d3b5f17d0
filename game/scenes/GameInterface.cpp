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
#include "game/hud/KeyboardHand.h"
#include "game/hud/MapControllers.h"
#include "game/hud/SoundManager.h"
#include "game/hud/UIManager.h"
#include "game/machines/ExcavatorDrivePanel.h"
#include "game/scenes/GameSceneParts.h"
#include "game/scenes/InterfaceKit.h"
#include "game/vehicle/Gauges.h"
#include "game/vehicle/SteeringWheelScript.h"

namespace pg {
namespace {
using namespace kit;

// The component type named in every click binding that targets the interface object; dialogButton
// fills it in for the dialogs.
constexpr const char* kUi = "Generic_UI_Controllers";

// Returns the first match in the order CollectObjects gives, or null when no object has the tag.
// It gathers the whole scene on each call, so it suits a lookup at build time, not one per frame.
SceneObject* FindTagged(Scene& s, const std::string& tag) {
    std::vector<SceneObject*> all;
    s.CollectObjects(all);
    for (SceneObject* o : all)
        if (o->CompareTag(tag)) return o;
    return nullptr;
}

}  // namespace

// Builds the interface in one pass, and the order matters: panels are made before the components
// that hold pointers to them, and canvas siblings made later lie over earlier ones. The terrain
// and the tagged main camera must already be in the scene, because the map section looks for them
// once and keeps what it finds.
void BuildGameInterface(Scene& s) {
    EnsureUiRuntime(s);
    BuildFloatingMessage(s);

    SceneObject* ui = s.Create("GameInterface");
    auto* controllers = ui->AddComponent<Generic_UI_Controllers>();

    // Sounds: the music and the source the clicks play on.
    SceneObject* sound = s.Create("SoundManager", ui);
    // The source made here is told to start by itself; the second one is just handed to the
    // SoundManager.
    auto* music = s.Create("BackGroundMusic", sound)->AddComponent<AudioSource>("music", true);
    music->playOnAwake = true;
    auto* general = s.Create("GeneralMusic", sound)->AddComponent<AudioSource>("ambience", true);
    auto* sm = sound->AddComponent<SoundManager>();
    sm->backGroundMusicSource = music;
    sm->generalMusicSource = general;

    // ---- the play interface ----
    SceneObject* main = CreateCanvas(s, "MainCanvas", 0);
    // The same object as ui. Buttons that call Generic_UI_Controllers name it as their target,
    // while bindings with kByType give a component type and no object.
    SceneObject* G = &controllers->Owner();

    // Top-left row: pause, camera view, full map.
    MakeButton(s, main, {.name = "GamePauseTrue", .anchor = kTopLeft, .pos = {20, -20}, .size = {80, 80},
                         .color = palette::kButtonDark, .sprite = "pause", .click = {G, kUi, "GamePause", true}});
    // CameraControler sits on the main camera, which this function does not hold, so the binding
    // names the type instead of an object.
    MakeButton(s, main, {.name = "ChangeCamera", .anchor = kTopLeft, .pos = {115, -20}, .size = {80, 80},
                         .color = palette::kButtonDark, .sprite = "camera",
                         .click = {kByType, "CameraControler", "ChangeCamera"}});
    // It gets no click yet: the maps object it calls is made further down, so the button is kept
    // and connected there.
    Button* zoomButton = MakeButton(s, main, {.name = "zoom", .anchor = kTopLeft, .pos = {210, -20}, .size = {80, 80},
                                              .color = palette::kButtonDark, .sprite = "map"});
    // Between driving and tool controls.
    MakeButton(s, main, {.name = "SwitchControls", .anchor = kTopRight, .pos = {-20, -260}, .size = {130, 70},
                         .label = "TOOLS", .click = {G, kUi, "SwitchControls"}});

    // Driving controls: the truck's pedals and steering, or the excavator's tracks.
    SceneObject* drive = FullPanel(s, main, "VehicleControls", {0, 0, 0, 0}, false);
    // A child of the driving panel, so it can be seen only while that panel is active too. Hiding
    // the driving controls hides the track buttons with them.
    SceneObject* excavatorDrive = FullPanel(s, drive, "ExcavatorDrive", {0, 0, 0, 0}, false);
    {
        struct Track {
            const char *name, *op, *sprite;
            Vec2 corner, pos;
        };
        // One row per button: object name, ExcavatorScript operation, sprite, corner and offset.
        // Press and release call the same operation with true and false, so a row needs one
        // operation name. The drive pair is stacked at y 20 and 140, which leaves 10 between
        // buttons 110 high; the turn pair stands at x 20 and 160, also 10 apart at a width of 130.
        const Track tracks[] = {{"ExcavatorForward", "DriveForward", "arrow-up", kBottomRight, {-20, 140}},
                                {"ExcavatorBack", "DriveReverse", "arrow-down", kBottomRight, {-20, 20}},
                                {"ExcavatorLeft", "LeftTurn", "arrow-left", kBottomLeft, {20, 20}},
                                {"ExcavatorRight", "RightTurn", "arrow-right", kBottomLeft, {160, 20}}};
        for (const Track& t : tracks)
            MakeButton(s, excavatorDrive, {.name = t.name, .anchor = t.corner, .pos = t.pos, .size = {130, 110},
                                           .color = palette::kButtonDark, .sprite = t.sprite,
                                           .press = {kByType, "ExcavatorScript", t.op, true},
                                           .release = {kByType, "ExcavatorScript", t.op, false}});
    }
    excavatorDrive->SetActive(false);
    // The pedals call one operation on press and another on release.
    SceneObject* race = &MakeButton(s, drive, {.name = "RacePressed", .anchor = kBottomRight, .pos = {-20, 20},
                                               .size = {110, 160}, .label = "GO", .color = palette::kButtonDark,
                                               .sprite = "pedal", .press = {kByType, "GameController", "RacePressed"},
                                               .release = {kByType, "GameController", "RaceRelease"}})
                             ->Owner();
    // The offsets keep the pedals apart: the brake is 119.4 left of GO and reverse another 125.6
    // left of the brake, while none of them is wider than 110. The objects are kept, not the
    // buttons, because the truck-only list below holds objects.
    SceneObject* brake = &MakeButton(s, drive, {.name = "BreakPressed", .anchor = kBottomRight, .pos = {-139.4f, 7},
                                                .size = {110, 110}, .label = "BRAKE", .color = palette::kButtonDark,
                                                .press = {kByType, "GameController", "BreakPressed"},
                                                .release = {kByType, "GameController", "BreakReleased"}})
                              ->Owner();
    SceneObject* reverse = &MakeButton(s, drive, {.name = "ReversePressed", .anchor = kBottomRight, .pos = {-265, 20},
                                                  .size = {100, 110}, .label = "R", .color = palette::kButtonDark,
                                                  .sprite = "pedal",
                                                  .press = {kByType, "GameController", "ReversePressed"},
                                                  .release = {kByType, "GameController", "ReverseRelease"}})
                                ->Owner();
    SceneObject* steerButtons = CreateUiObject(s, drive, "SteerButtons", kBottomLeft, kBottomLeft, {20, 20}, {300, 130});
    // Each side has its own press operation, but both release through Turnreleased, which is not
    // told which side was let go. The 300-wide parent leaves 40 between the two 130-wide buttons
    // at its ends.
    for (auto [op, corner, sprite] : {std::tuple{"LeftTurn", kBottomLeft, "arrow-left"},
                                      std::tuple{"RightTurn", kBottomRight, "arrow-right"}})
        MakeButton(s, steerButtons, {.name = op, .anchor = corner, .size = {130, 130}, .color = palette::kButtonDark,
                                     .sprite = sprite, .press = {kByType, "GameController", op},
                                     .release = {kByType, "GameController", "Turnreleased"}});
    // The pivot is the centre, so the wheel turns about its own middle and the position counts
    // from there: the left edge lies at 145 - 115 = 30 and the bottom edge at 130 - 115 = 15.
    SceneObject* wheel = Panel(s, drive, {.name = "SteeringWheel", .anchor = kBottomLeft, .pivot = kCentre,
                                          .pos = {145, 130}, .size = {230, 230}, .color = {1, 1, 1, 0.95f},
                                          .sprite = "wheel"});
    auto* wheelScript = wheel->AddComponent<SteeringWheelScript>();
    wheelScript->UI_Element = wheel->GetComponent<Image>();
    // The wheel and the steer buttons share the bottom-left corner, so one of them has to start
    // hidden.
    wheel->SetActive(false);

    // Gathers what the excavator has no use for. The gauges and the two aid toggles join it below,
    // and the finished list goes to the drive panel near the end. The steering is left out because
    // it is passed separately as truckSteering.
    std::vector<Ref<SceneObject>> truckOnly{race, brake, reverse};

    // Tool controls, one child per machine index.
    SceneObject* tools = FullPanel(s, main, "VehicleToolControls", {0, 0, 0, 0}, false);
    // Creation order sets the child order, the dumper's controls first and the excavator's second,
    // so a panel added before or between them would shift the machine index.
    SceneObject* dumperTools = FullPanel(s, tools, "DumperTools", {0, 0, 0, 0}, false);
    // A joystick's base with its knob, which takes no pointer so the base gets the drag.
    auto stick = [&](SceneObject* parent, PanelDesc base, const char* h, const char* v) {
        // The description comes in by value, so a caller gives just name, anchor and position, and
        // the common size and look are filled in here without touching the caller's copy.
        base.size = {200, 200};
        base.color = {1, 1, 1, 0.35f};
        base.sprite = "stick-base";
        SceneObject* o = Panel(s, parent, base);
        auto* j = o->AddComponent<Joystick>(h, v);
        j->knob = Panel(s, o, {.name = "Knob", .size = {90, 90}, .color = {1, 1, 1, 0.8f}, .sprite = "stick-knob",
                               .takesPointer = false});
    };
    stick(dumperTools, {.name = "DumperStick", .anchor = kBottomRight, .pos = {-40, 40}}, "", "Vertical1");
    dumperTools->SetActive(false);
    SceneObject* excavatorTools = FullPanel(s, tools, "ExcavatorTools", {0, 0, 0, 0}, false);
    {
        // The two sticks need different axis names, or both would move the same tool. The dumper's
        // stick can share Vertical1 with the left one because the two panels belong to different
        // machines. The excavator help text near the end describes this split, so change them
        // together.
        stick(excavatorTools, {.name = "ExcavatorStickLeft", .anchor = kBottomLeft, .pos = {40, 40}}, "Horizontal1",
              "Vertical1");
        stick(excavatorTools, {.name = "ExcavatorStickRight", .anchor = kBottomRight, .pos = {-40, 40}}, "Horizontal",
              "Vertical");
        // The same four operations as the track buttons of the driving panel, repeated here
        // because that panel is a separate one. Here the operation also serves as the object's
        // name.
        const std::pair<const char*, const char*> driveButtons[] = {
            {"DriveForward", "arrow-up"}, {"DriveReverse", "arrow-down"}, {"LeftTurn", "arrow-left"}, {"RightTurn", "arrow-right"}};
        // Centres the row of four: the buttons land at -165, -55, 55 and 165, and a step of 110
        // leaves 10 between buttons 100 wide.
        float x = -165;
        for (auto& [op, sprite] : driveButtons) {
            MakeButton(s, excavatorTools, {.name = op, .anchor = kBottomCentre, .pos = {x, 20}, .size = {100, 100},
                                           .color = {0.92f, 0.92f, 0.96f, 0.85f}, .sprite = sprite,
                                           .press = {kByType, "ExcavatorScript", op, true},
                                           .release = {kByType, "ExcavatorScript", op, false}});
            x += 110;
        }
        MakeButton(s, excavatorTools, {.name = "DriveTogle", .anchor = kBottomCentre, .pos = {0, 135}, .size = {140, 50},
                                       .label = "DRIVE", .color = palette::kButtonDark,
                                       .click = {kByType, "ExcavatorScript", "DriveTogle"}});
    }
    excavatorTools->SetActive(false);
    // The panel and its children are switched off separately, so showing a machine's tools takes
    // two steps: activating this panel and activating that machine's child.
    tools->SetActive(false);

    // Gauges: a round rev dial on the left (its scale sweeps 270 degrees clockwise from the lower
    // left, as the needle does), the speed on the right. At the bottom between the steering and
    // the pedals: the top middle stays open for the goals' beams far ahead. The tracks have no
    // speed, gear or revs to show, so the gauges are the truck's only.
    SceneObject* gauges = CreateUiObject(s, main, "Gauges", kBottomCentre, kBottomCentre, {0, 10}, {300, 130});
    // The dial and the readouts are children of this object, so one entry covers them. The ABS and
    // AWD toggles hang from the main canvas and need entries of their own.
    truckOnly.push_back(gauges);
    auto* gui = gauges->AddComponent<GUIController>();
    {
        // Made first so that the dial and the texts are drawn over it.
        Panel(s, gauges, {.name = "Backing", .size = {300, 130}, .color = {0.05f, 0.05f, 0.08f, 0.7f},
                          .takesPointer = false});
        SceneObject* dial = Panel(s, gauges, {.name = "Dial", .anchor = {0, 0.5f}, .pos = {8, 0}, .size = {120, 120},
                                              .color = {1, 1, 1, 0.9f}, .sprite = "gauge", .takesPointer = false});
        // The needle turns about the dial's centre; at no turn it points right, which is how the
        // gauges' angles count (0 right, 90 up).
        SceneObject* needle = CreateUiObject(s, dial, "rpmNeedle", kCentre, kCentre, {0, 0}, {0, 0});
        // The pivot sits 12 % up the image, so about 6.7 of its 56 units trail behind the dial's
        // centre and 49.3 reach outwards, which stays within the dial's radius of 60.
        SceneObject* needleImage = Panel(s, needle, {.name = "NeedleImage", .pivot = Vec2{0.5f, 0.12f},
                                                     .size = {10, 56}, .color = palette::kBad, .sprite = "needle",
                                                     .takesPointer = false});
        // The image stands upright by itself, and this fixed quarter turn lays it to the right. It
        // is kept on the child so that the parent, which is what the gauges receive, can take
        // plain gauge angles with no offset.
        needleImage->transform.SetLocalEulerAngles({0, 0, -90});
        Panel(s, dial, {.name = "Hub", .size = {16, 16}, .color = {0.9f, 0.9f, 0.9f, 1}, .sprite = "circle",
                        .takesPointer = false});
        gui->rpmNeedle = needle;
        gui->gearUI = Label(s, dial, {.name = "gearUI", .anchor = {0.5f, 0.12f}, .pivot = kCentre, .size = {50, 30},
                                      .fontSize = 26, .color = palette::kButton});
        gui->speedUI = Label(s, gauges, {.name = "speedUI", .anchor = {0.7f, 0.6f}, .pivot = kCentre, .size = {150, 56},
                                         .text = "0", .fontSize = 48});
        gui->unitUI = Label(s, gauges, {.name = "unitUI", .anchor = {0.7f, 0.22f}, .pivot = kCentre,
                                        .size = {150, 28}, .text = "km/h", .fontSize = 22});
        // The axle buttons are part of the HUD, under the dialogs made below.
        gui->canvas = CreateUiObject(s, main, "AxleButtons", kBottomLeft, kBottomLeft, {0, 0}, {0, 0});
        // A factory, not a finished object: every call makes a new button under the given parent.
        // It captures nothing, so it can still run after this function has returned. The other
        // lambdas here capture locals by reference and must not be stored this way.
        gui->transaxleButtonPrefab = [](Scene& sc, SceneObject* parent) -> SceneObject* {
            // Placed in pixels 50 apart from x = 100, so it stays small enough to fit a phone's scale.
            Button* b = MakeButton(sc, parent, {.name = "TransaxleButton", .anchor = kBottomLeft, .pivot = kCentre,
                                                .size = {110, 28}, .label = "Axle", .color = palette::kButtonDark});
            return &b->Owner();
        };
        // The drive aids and the reset in a column beside the axle buttons. Those sit in screen
        // pixels (x 100), so on a smaller screen they move right in the canvas's units: from x 200
        // the column stays clear of them down to a canvas scale of 0.7.
        auto columnButton = [&](const std::string& op, OpArg arg, const std::string& label, float y) {
            // The button is a child of the main canvas, but its click goes to the gauges object,
            // where GUIController sits. The rows at -190, -244 and -298 are 54 apart, which leaves
            // 8 between buttons 46 high.
            return &MakeButton(s, main, {.name = op, .anchor = kTopLeft, .pos = {200, y}, .size = {110, 46},
                                         .label = label, .color = palette::kButtonDark,
                                         .click = {gauges, "GUIController", op, arg}})
                        ->Owner();
        };
        gui->absToggle = columnButton("ToggleAbs", 0, "ABS", -190);
        gui->awdToggle = columnButton("ToggleAwd", 0, "AWD", -244);
        gui->toggleOnColor = palette::kGood;
        gui->toggleOffColor = palette::kButtonDark;
        truckOnly.push_back(gui->absToggle);
        truckOnly.push_back(gui->awdToggle);
        // The returned object is not put on the truck-only list, so hiding the truck's controls
        // does not hide this button.
        columnButton("levelReset", {}, "RESET", -298);
    }

    // ---- dialogs ----
    // A dialog button calls the controllers' operation it is named after.
    auto dialogButton = [&](const Dialog& d, ButtonDesc b) {
        // Without a name the button takes its operation's name. A name is given where the
        // operation alone would not tell buttons apart, as with GamePauseFalse or SwitchSteer1 to
        // SwitchSteer3. Target and type are overwritten in any case, so callers set just the
        // operation and its argument.
        if (b.name.empty()) b.name = b.click.op;
        b.click.target = G;
        b.click.type = kUi;
        return MakeButton(s, d.box, b);
    };
    // Wide enough for the longest objective on one line.
    Dialog objective = MakeDialog(s, main, {.name = "ObjectiveDialoge", .title = "OBJECTIVE", .boxSize = {960, 380}});
    // 920 of the box's 960 units, which leaves 20 on each side. No text is set here; the UIManager
    // receives the pointer further down.
    Text* objectiveText = Label(s, objective.box, {.name = "objectiveDialogeText", .pos = {0, 20}, .size = {920, 200}});
    dialogButton(objective, {.anchor = kBottomCentre, .pos = {0, 30}, .size = {200, 70}, .label = "OK",
                             .click = {.op = "ObjectiveOk"}});

    Dialog howTo = MakeDialog(s, main, {.name = "HowToPlayDialoge", .title = "CHOOSE YOUR STEERING", .boxSize = {760, 400}});
    // Filled by the loop and read back by index afterwards: 0 is the wheel, 1 the buttons, 2 tilt.
    // The three arrays in the block keep the same order, so a new or moved choice has to change in
    // each of them and in the assignments after the loop.
    SceneObject* marks[3] = {};
    {
        const char* labels[3] = {"WHEEL", "BUTTONS", "TILT"};
        const char* sprites[3] = {"wheel", "arrow-right", "tilt"};
        const char* markNames[3] = {"steerSelected", "buttonSelected", "tiltSelected"};
        // The index counts from 0 but the operation's argument from 1. For i = 1 the button stands
        // at -240 + 240 = 0, is named SwitchSteer2, passes 2 and shows the BUTTONS caption.
        for (int i = 0; i < 3; ++i) {
            Button* b = dialogButton(howTo, {.name = "SwitchSteer" + std::to_string(i + 1),
                                             .pos = {-240.0f + 240.0f * static_cast<float>(i), 10}, .size = {180, 180},
                                             .color = {0.85f, 0.87f, 0.92f, 1}, .sprite = sprites[i],
                                             .click = {.op = "SwitchSteer", .arg = i + 1}});
            Label(s, &b->Owner(), {.name = "Caption", .anchor = kBottomCentre, .pivot = kTopCentre, .pos = {0, -8},
                                   .size = {180, 34}, .text = labels[i], .fontSize = 24});
            // The tick covers a corner of its button, so it takes no pointer and a press there
            // still reaches the button.
            SceneObject* mark = Panel(s, &b->Owner(), {.name = markNames[i], .anchor = kTopRight, .pivot = kCentre,
                                                       .pos = {-10, -10}, .size = {48, 48}, .color = palette::kGood,
                                                       .sprite = "tick", .takesPointer = false});
            mark->SetActive(false);
            marks[i] = mark;
        }
    }
    controllers->steerSelected = marks[0];
    controllers->buttonSelected = marks[1];
    controllers->tiltSelected = marks[2];

    Dialog help = MakeDialog(s, main, {.name = "helpScreen", .title = "TOOL CONTROLS", .boxSize = {720, 420}});
    // One dialog serves both machines: it stays blank here, and the drive panel gets this text
    // along with a wording for each machine.
    Text* helpText = Label(s, help.box, {.name = "HelpText", .size = {660, 220}, .fontSize = 26});
    // Centred 10 inside the box's corner and 64 wide, so it sticks out 22 past the top and right
    // edges.
    dialogButton(help, {.anchor = kTopRight, .pivot = kCentre, .pos = {-10, -10}, .size = {64, 64},
                        .color = palette::kBad, .sprite = "cross", .click = {.op = "HelpScreenCross"}});

    // Restart on the left, the menu on the right, under a dialog's main choice.
    auto restartAndMenu = [&](const Dialog& d, const std::string& restartOp, float y, Color restartColor) {
        // The restart operation is a parameter because a finished level restarts through
        // GameCompleteRestart, while the pause and fail dialogs use GameRestart. At x -140 and 140
        // with a width of 240, the two buttons stand 40 apart.
        dialogButton(d, {.pos = {-140, y}, .size = {240, 66}, .label = "RESTART", .color = restartColor,
                         .click = {.op = restartOp}});
        dialogButton(d, {.pos = {140, y}, .size = {240, 66}, .label = "MENU", .color = palette::kButtonDark,
                         .click = {.op = "MainMenu"}});
    };
    Dialog pause = MakeDialog(s, main, {.name = "PauseDialoge", .title = "PAUSED"});
    // The counterpart of the HUD's pause button: the same operation with false, so the name has to
    // be given to keep the two apart.
    dialogButton(pause, {.name = "GamePauseFalse", .pos = {0, 40}, .size = {260, 66}, .label = "RESUME",
                         .click = {.op = "GamePause", .arg = false}});
    restartAndMenu(pause, "GameRestart", -70, palette::kButtonDark);

    auto endDialog = [&](const std::string& name, const std::string& title) {
        Dialog d = MakeDialog(s, main, {.name = name, .title = title});
        // The box pops in; the dimmer is there at once, so nothing behind can be pressed meanwhile.
        d.box->AddComponent<DelayShowObj>();
        return d;
    };
    // Adds the buttons of a finished level on top of endDialog. Both completion dialogs come from
    // here, so they differ in name and title alone and a change to the buttons reaches both.
    auto completeDialog = [&](const std::string& name, const std::string& title) {
        Dialog d = endDialog(name, title);
        dialogButton(d, {.pos = {0, 40}, .size = {260, 66}, .label = "NEXT", .color = palette::kGood,
                         .click = {.op = "NextLevel"}});
        restartAndMenu(d, "GameCompleteRestart", -70, palette::kButtonDark);
        return d;
    };
    Dialog complete = completeDialog("GameCompleteDialoge", "LEVEL COMPLETE");
    Dialog complete2 = completeDialog("GameCompleteDialoge2", "WELL DONE");

    Dialog fail = endDialog("GameFailDialoge", "LEVEL FAILED");
    restartAndMenu(fail, "GameRestart", -40, palette::kButton);

    // The offers: yes above, no under it.
    Dialog revive = MakeDialog(s, main, {.name = "revivePanel", .title = "REVIVE YOUR MACHINE?"});
    dialogButton(revive, {.pos = {0, 30}, .size = {300, 70}, .label = "WATCH VIDEO", .color = palette::kGood,
                          .click = {.op = "Watch"}});
    dialogButton(revive, {.pos = {0, -70}, .size = {300, 60}, .label = "NO THANKS", .color = palette::kButtonDark,
                          .click = {.op = "CancelWatch"}});

    // Like the revive offer, each answer has its own operation, so the controllers also learn of a
    // refusal.
    Dialog rate = MakeDialog(s, main, {.name = "RateUsDialoge", .title = "ENJOYING THE GAME?"});
    dialogButton(rate, {.pos = {0, 30}, .size = {280, 70}, .label = "RATE US", .color = palette::kGood,
                        .click = {.op = "RateUsOk"}});
    dialogButton(rate, {.pos = {0, -70}, .size = {280, 60}, .label = "LATER", .color = palette::kButtonDark,
                        .click = {.op = "RateUsLater"}});

    // ---- maps ----
    // Under the main canvas, so its dialogs and their dimmers cover the map.
    SceneObject* miniCanvas = CreateCanvas(s, "minimapCanvas", -1);
    // Reaches from 20 to 240 below the top edge, which leaves 20 above the TOOLS button at 260. It
    // takes no pointer, so touches pass through it.
    SceneObject* miniDisplay = Panel(s, miniCanvas, {.name = "MiniMap", .anchor = kTopRight, .pos = {-20, -20},
                                                     .size = {220, 220}, .color = {0.1f, 0.15f, 0.1f, 0.85f},
                                                     .sprite = "circle", .takesPointer = false});
    auto* miniMap = miniDisplay->AddComponent<MiniMap>();
    miniMap->display = miniDisplay;

    // The full map looks straight down on the whole terrain.
    SceneObject* mapCamera = s.Create("mapCamera");
    auto* mapView = mapCamera->AddComponent<MapCamera>();
    // Looks at root objects only, so the terrain has to be a root and must have its data by now.
    // With several terrains the last one sets the view; with none the map camera keeps its default
    // centre and radius.
    for (SceneObject* root : s.Roots())
        if (auto* terrain = root->GetComponent<Terrain>(); terrain && terrain->data) {
            Vec3 size = terrain->data->Size();
            // The terrain extends from its origin towards positive x and z, so half its size leads
            // to the middle. For 200 by 300 the centre lies 100 and 150 from the origin, and the
            // radius is 300 * 0.55 = 165: half the longer side and a tenth more as a margin.
            mapView->centre = root->transform.Position() + Vec3{size.x * 0.5f, 0, size.z * 0.5f};
            mapView->viewRadius = std::max(size.x, size.z) * 0.55f;
        }
    // Has to follow the loop, which sets the centre used here. The camera hangs 400 above that
    // point, and the 90 degree turn about x makes it look straight down.
    mapCamera->transform.SetPosition(mapView->centre + Vec3{0, 400, 0});
    mapCamera->transform.SetEulerAngles({90, 0, 0});
    mapCamera->SetActive(false);
    // Order 2 puts the cross above the main canvas at 0, so it can be pressed while the full map
    // is open.
    SceneObject* mapCanvas = CreateCanvas(s, "MapCanvas", 2);
    Button* cross = MakeButton(s, mapCanvas, {.name = "Cross", .anchor = kTopRight, .pos = {-20, -20}, .size = {80, 80},
                                              .color = palette::kBad, .sprite = "cross"});
    // The button is hidden by itself and its canvas stays active, so showing the cross means
    // activating this object, which the map controller receives below.
    cross->Owner().SetActive(false);

    SceneObject* maps = s.Create("Maps", ui);
    maps->AddComponent<MiniMapManager>()->target = miniMap;
    maps->AddComponent<MapManager>();
    auto* mapController = maps->AddComponent<MapController>();
    mapController->mainCanvas = main;
    mapController->minimapCanvas = miniCanvas;
    mapController->mapCamera = mapCamera;
    // Null if no object carries the tag at this moment, so the camera must be built before the
    // interface.
    mapController->MainCamera = FindTagged(s, "MainCamera");
    mapController->crossBtn = &cross->Owner();
    // The maps object now has its MapController, so the two buttons left without a click above can
    // be connected to it.
    Connect(zoomButton->onClick, {maps, "MapController", "zoom"});
    Connect(cross->onClick, {maps, "MapController", "Cross"});

    // ---- the controller, last so every panel exists ----
    auto* manager = s.Create("UIManager", ui)->AddComponent<UIManager>();
    manager->SteeringWheel = wheel;
    manager->SteerButtons = steerButtons;
    manager->BrakeButton = brake;
    manager->VehicleControls = drive;
    manager->VehicleToolControls = tools;
    // The dialogs are passed by root, not by box, because the dimmer lies outside the box and has
    // to appear and vanish with it.
    manager->HowToPlayDialoge = howTo.root;
    manager->ObjectiveDialoge = objective.root;
    manager->objectiveDialogeText = objectiveText;
    manager->PauseDialoge = pause.root;
    manager->GameCompleteDialoge = complete.root;
    manager->GameCompleteDialoge2 = complete2.root;
    manager->GameFailDialoge = fail.root;
    manager->RateUsDialoge = rate.root;
    manager->helpScreen = help.root;
    manager->revivePanel = revive.root;

    // After the controller: on a steering choice it hides again what the controller showed.
    auto* panels = s.Create("DrivePanels", ui)->AddComponent<ExcavatorDrivePanel>();
    panels->excavatorControls = excavatorDrive;
    // Assigned after the last addition to the list; an object added to the local list later would
    // not reach the panel.
    panels->truckControls = truckOnly;
    // Listed apart from the other truck controls because the player's steering choice also decides
    // which of these two may show.
    panels->truckSteering = {steerButtons, wheel};
    panels->helpText = helpText;
    panels->excavatorHelp =
        "Left stick: turn the cab, raise the boom.\nRight stick: move the arm, curl the bucket.\n"
        "Dig with the bucket curled in, lift it,\nswing over the truck and tip it out.\n"
        "Arrows drive. TOOLS: back to driving.";
    // Describes the single vertical stick of DumperTools, so it has to change whenever that
    // control does.
    panels->truckHelp = "Move the stick to raise and lower the body\nand tip out the load.\nPress TOOLS again to drive.";

    s.Create("KeyboardHand", ui)->AddComponent<KeyboardHand>();
}

}  // namespace pg
