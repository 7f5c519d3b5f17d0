// Scene 1: career or free mode.
#include "game/frontend/MenuScenes.h"
#include "game/frontend/ModeSelection.h"
#include "game/frontend/ScreenAnimationView.h"
#include "game/scenes/InterfaceKit.h"
#include "game/scenes/MenuParts.h"
#include "game/scenes/Scenes.h"

namespace pg {

namespace {
using namespace kit;

// Matched as text against the component's type name when a button calls it.
constexpr const char* kMode = "ModeSelection";

// A choice card with its glow behind it; the glow is what the pick lights.
struct ChoiceDesc {
    // `op` names the card's button and is also the operation its click calls.
    std::string op, glowName, caption, detail;
    float x = 0;
};
// The glow is created first so that it lies behind the card. At 380 by 300 around a card of 350 by
// 270 it shows as a rim 15 wide, and faintly through the card, whose alpha is 0.92. It takes no
// pointer, so a press on the rim is not a pick.
SceneObject* Choice(Scene& s, SceneObject* parent, SceneObject* screen, const ChoiceDesc& d) {
    SceneObject* glow = Panel(s, parent, {.name = d.glowName, .pos = {d.x, 20}, .size = {380, 300},
                                          .color = palette::kGlow, .takesPointer = false});
    Button* b = MakeButton(s, parent, {.name = d.op, .pos = {d.x, 20}, .size = {350, 270}, .color = palette::kPanel,
                                       .click = {screen, kMode, d.op}});
    Label(s, &b->Owner(), {.name = "Caption", .pos = {0, 40}, .size = {330, 70}, .text = d.caption, .fontSize = 44});
    Label(s, &b->Owner(), {.name = "Detail", .pos = {0, -40}, .size = {330, 50}, .text = d.detail, .fontSize = 22});
    // The card is complete once its click is set, so only the glow goes back, still active; which
    // one stays lit is for the ModeSelection component to settle.
    return glow;
}
}  // namespace

void BuildModeSelection(Scene& s) {
    SceneObject* canvas = MenuCanvas(s, "ModeSelectionCanvas");
    FullPanel(s, canvas, "Backdrop", palette::kBackdrop, true);

    SceneObject* screen = Fill(s, canvas, "ModeSelection");
    screen->AddComponent<CanvasGroup>();
    auto* mode = screen->AddComponent<ModeSelection>();
    // Play's career path waits one second per clip of the state playing when "out" is set.
    screen->AddComponent<Animator>(ScreenController("ModeSelection", {"ModeIn", 1.0f, 1, 1, false},
                                                    {"ModeOut", 1.0f, 1, 1, false}, false));
    // Must equal the out state's name in the controller above.
    screen->AddComponent<ScreenAnimationView>()->outState = "ModeOut";

    Label(s, screen, {.name = "Title", .pos = {0, 270}, .size = {700, 80}, .text = "SELECT MODE", .fontSize = 56});
    // `screen` is passed twice: as the parent the card hangs from and as the target that answers
    // its click. With centres at -230 and 230, the two glows leave 80 between them.
    SceneObject* careerGlow = Choice(s, screen, screen,
                                     {.op = "Career", .glowName = "careerGlow", .caption = "CAREER",
                                      .detail = "10 LEVELS", .x = -230});
    SceneObject* freeGlow = Choice(s, screen, screen,
                                   {.op = "Free", .glowName = "freeGlow", .caption = "FREE", .detail = "FREE DRIVE",
                                    .x = 230});
    // The call carries no argument, so the choice made on a card has to be remembered by the
    // component until this click.
    MakeButton(s, screen, {.name = "Play", .pos = {0, -240}, .size = {300, 90}, .label = "PLAY",
                           .click = {screen, kMode, "Play"}});
    // The corner buttons hold to their corners, so they stay on screen whatever the window's shape.
    MakeButton(s, screen, {.name = "Back", .anchor = kTopLeft, .pos = {30, -28}, .size = {180, 64}, .label = "BACK",
                           .color = palette::kButtonDark, .click = {screen, kMode, "Back"}});
    MakeButton(s, screen, {.name = "OpenOtherLink", .anchor = kTopRight, .pos = {-20, -28}, .size = {200, 64},
                           .label = "GAME PAGE",
                           .color = palette::kButtonDark, .click = {screen, kMode, "OpenOtherLink", GamePageLink()}});

    // Made after everything else on the canvas so that it covers the cards and the corner buttons
    // while the game loads.
    LoadingPanel lp = MakeLoadingPanel(s, canvas);
    // These objects did not exist when the component was added, so it gets them now.
    mode->careerGlow = careerGlow;
    mode->freeGlow = freeGlow;
    mode->loading = lp.panel;
    mode->progressSlider = lp.bar;

    AddClickSound(s);
}

// The whole menu is built in one step, unlike the game scene with its six.
SceneDefinition ModeSelectionSceneDefinition() { return {kModeSelectionScene, "ModeSelection", {BuildModeSelection}}; }

}  // namespace pg
