// Scene 1: career or free mode.
#include "game/frontend/MenuBuild.h"
#include "game/frontend/MenuScenes.h"
#include "game/frontend/ModeSelection.h"
#include "game/scenes/Scenes.h"

namespace pg {

namespace {
constexpr const char* kMode = "ModeSelection";

// A choice card with its glow behind it; the glow is what the pick lights.
SceneObject* Choice(Scene& s, SceneObject* parent, SceneObject* screen, const std::string& op,
                    const std::string& glowName, const std::string& caption, const std::string& detail, float x) {
    SceneObject* glow = Panel(s, parent, glowName, {x, 20}, {380, 300}, menucolors::kGlow);
    glow->GetComponent<Image>()->raycastTarget = false;
    Button* b = MakeButton(s, parent, op, "", {x, 20}, {350, 270}, menucolors::kPanel);
    Label(s, &b->Owner(), "Caption", caption, {0, 40}, {330, 70}, 44);
    Label(s, &b->Owner(), "Detail", detail, {0, -40}, {330, 50}, 22);
    OnClick(b, screen, kMode, op);
    return glow;
}
}  // namespace

void BuildModeSelection(Scene& s) {
    SceneObject* canvas = MenuCanvas(s, "ModeSelectionCanvas");
    FullScreen(s, canvas, "Backdrop")->AddComponent<Image>(menucolors::kBackdrop);

    SceneObject* screen = FullScreen(s, canvas, "ModeSelection");
    screen->AddComponent<CanvasGroup>();
    auto* mode = screen->AddComponent<ModeSelection>();
    // Play's career path waits one second per clip of the state playing when "out" is set.
    screen->AddComponent<Animator>(ScreenController("ModeSelection", {"ModeIn", 1.0f, 1, 1, false},
                                                    {"ModeOut", 1.0f, 1, 1, false}, false));
    screen->AddComponent<ScreenAnimationView>()->outState = "ModeOut";

    Label(s, screen, "Title", "SELECT MODE", {0, 270}, {700, 80}, 56);
    SceneObject* careerGlow = Choice(s, screen, screen, "Career", "careerGlow", "CAREER", "10 LEVELS", -230);
    SceneObject* freeGlow = Choice(s, screen, screen, "Free", "freeGlow", "FREE", "FREE DRIVE", 230);
    OnClick(MakeButton(s, screen, "Play", "PLAY", {0, -240}, {300, 90}), screen, kMode, "Play");
    OnClick(MakeButton(s, screen, "Back", "BACK", {-520, 300}, {180, 64}, menucolors::kButtonDark), screen, kMode,
            "Back");

    OnClick(MakeButton(s, screen, "OpenOtherLink", "GAME PAGE", {520, 300}, {200, 64}, menucolors::kButtonDark), screen,
            kMode, "OpenOtherLink", GamePageLink());

    LoadingPanel lp = MakeLoadingPanel(s, canvas);
    mode->careerGlow = careerGlow;
    mode->freeGlow = freeGlow;
    mode->loading = lp.panel;
    mode->progressSlider = lp.bar;

    AddClickSound(s);
}

SceneDefinition ModeSelectionSceneDefinition() { return {kModeSelectionScene, "ModeSelection", {BuildModeSelection}}; }

}  // namespace pg
