// Scene 2: the level grid.
#include <string>

#include "game/frontend/LevelSelectionScript.h"
#include "game/frontend/MenuScenes.h"
#include "game/scenes/InterfaceKit.h"
#include "game/scenes/MenuParts.h"
#include "game/scenes/Scenes.h"

namespace pg {

namespace {
using namespace kit;

// The calls below find the component on `screen` by this text, so it has to match the type's name;
// the compiler does not check it.
constexpr const char* kLevels = "LevelSelectionScript";

// Five columns 220 apart, rows 200 apart, counted from zero. Level 1 lands at {-440, 90}; level 7
// has i = 6, so column 1 and row 1 give {-220, -110}. The lock overlays use the same function,
// which keeps each one exactly over its button.
Vec2 GridPosition(int level) {
    int i = level - 1;
    return {-440.0f + 220.0f * static_cast<float>(i % 5), 90.0f - 200.0f * static_cast<float>(i / 5)};
}
constexpr Vec2 kCell{170, 160};
}  // namespace

void BuildLevelSelection(Scene& s) {
    SceneObject* canvas = MenuCanvas(s, "LevelSelectionCanvas");
    FullPanel(s, canvas, "Backdrop", palette::kBackdrop, true);

    SceneObject* screen = Fill(s, canvas, "LevelSelection");
    auto* levels = screen->AddComponent<LevelSelectionScript>();
    Label(s, screen, {.name = "Title", .pos = {0, 280}, .size = {700, 80}, .text = "SELECT LEVEL", .fontSize = 56});

    for (int n = 1; n <= 10; ++n) {
        // The level number travels as the click's argument, so the ten buttons share one
        // operation.
        Button* b = MakeButton(s, screen, {.name = "LevelSelect" + std::to_string(n), .pos = GridPosition(n),
                                           .size = kCell, .label = std::to_string(n),
                                           .click = {screen, kLevels, "LevelSelect", n}});
        // Press and release pass the button's own object, so the receiver can tell which tile is
        // held. That object exists only once MakeButton has returned, hence the separate Connect.
        Connect(b->onPress, {screen, kLevels, "ButtonPressed", &b->Owner()});
        Connect(b->onRelease, {screen, kLevels, "ButtonReleased", &b->Owner()});
    }

    // The lock dialog; the overlays' own binding shows it.
    Dialog lockDialog =
        MakeDialog(s, canvas, {.name = "lockDialog", .boxSize = {560, 300}, .boxColor = palette::kSolidPanel});
    Label(s, lockDialog.box, {.name = "Message", .pos = {0, 80}, .size = {520, 60}, .text = "LEVEL LOCKED",
                              .fontSize = 38});
    Label(s, lockDialog.box, {.name = "Hint", .pos = {0, 20}, .size = {520, 40},
                              .text = "FINISH THE EARLIER LEVELS FIRST", .fontSize = 22});
    Button* ok = MakeButton(s, lockDialog.box, {.name = "LockDialogeOkBtn", .pos = {0, -80}, .size = {200, 70},
                                                .label = "OK"});
    // Opening the dialog has a listener further down, but closing has none here: the OK click goes
    // to the screen's LockDialogeOkBtn.
    Connect(ok->onClick, {screen, kLevels, "LockDialogeOkBtn", &ok->Owner()});

    // Overlays drawn over the level buttons, child i for level i + 1, stored inactive.
    SceneObject* locks = Fill(s, screen, "levelsLock");
    // The listeners run long after this function has returned, so they hold a Ref and check it
    // before use instead of keeping a raw pointer.
    Ref<SceneObject> dialogRef = lockDialog.root;
    for (int n = 1; n <= 10; ++n) {
        // A locked tile still says which level it is.
        Button* lock = MakeButton(s, locks, {.name = "LockClicked" + std::to_string(n), .pos = GridPosition(n),
                                             .size = kCell, .label = std::to_string(n),
                                             .color = Color{0.08f, 0.08f, 0.1f, 0.85f},
                                             .click = {screen, kLevels, "LockClicked"}});
        // The number is still the button's only text here, so the lookup cannot land on the
        // "Locked" label added next.
        lock->Owner().GetComponentInChildren<Text>(true)->color = Color{0.7f, 0.7f, 0.75f, 1};
        Label(s, &lock->Owner(), {.name = "Locked", .pos = {0, -52}, .size = {kCell.x, 30}, .text = "LOCKED",
                                  .fontSize = 20});
        // Joins the LockClicked call that MakeButton has already hooked up, so one click on a
        // locked tile does both.
        lock->onClick.AddListener([dialogRef] {
            if (SceneObject* d = dialogRef.Get()) d->SetActive(true);
        });
        // Each tile is switched off by itself while the parent `locks` stays active, so one level
        // can be locked without the others.
        lock->Owner().SetActive(false);
    }

    // Held to the top left corner, so it stays on screen whatever the window's shape.
    Button* back = MakeButton(s, screen, {.name = "BackClicked", .anchor = kTopLeft, .pos = {30, -28}, .size = {180, 64},
                                          .label = "BACK", .color = palette::kButtonDark});
    Connect(back->onClick, {screen, kLevels, "BackClicked", &back->Owner()});

    LoadingPanel lp = MakeLoadingPanel(s, canvas);
    // The component was added before these objects existed, so its references are filled in once
    // everything is built.
    levels->levelsLock = locks;
    levels->lockDialog = lockDialog.root;
    levels->loading = lp.panel;
    levels->progressSlider = lp.bar;

    AddClickSound(s);
}

SceneDefinition LevelSelectionSceneDefinition() {
    return {kLevelSelectionScene, "LevelSelection", {BuildLevelSelection}};
}

}  // namespace pg
