// Scene 2: the level grid.
#include <string>

#include "game/frontend/LevelSelectionScript.h"
#include "game/frontend/MenuBuild.h"
#include "game/frontend/MenuScenes.h"
#include "game/scenes/Scenes.h"

namespace pg {

namespace {
constexpr const char* kLevels = "LevelSelectionScript";

Vec2 GridPosition(int level) {
    int i = level - 1;
    return {-440.0f + 220.0f * static_cast<float>(i % 5), 90.0f - 200.0f * static_cast<float>(i / 5)};
}
constexpr Vec2 kCell{170, 160};
}  // namespace

void BuildLevelSelection(Scene& s) {
    SceneObject* canvas = MenuCanvas(s, "LevelSelectionCanvas");
    FullScreen(s, canvas, "Backdrop")->AddComponent<Image>(menucolors::kBackdrop);

    SceneObject* screen = FullScreen(s, canvas, "LevelSelection");
    auto* levels = screen->AddComponent<LevelSelectionScript>();
    Label(s, screen, "Title", "SELECT LEVEL", {0, 280}, {700, 80}, 56);

    for (int n = 1; n <= 10; ++n) {
        const std::string name = "LevelSelect" + std::to_string(n);
        Button* b = MakeButton(s, screen, name, std::to_string(n), GridPosition(n), kCell);
        OnPress(b, screen, kLevels, "ButtonPressed", &b->Owner());
        OnRelease(b, screen, kLevels, "ButtonReleased", &b->Owner());
        OnClick(b, screen, kLevels, "LevelSelect", n);
    }

    // The lock dialog; the overlays' own binding shows it.
    SceneObject* lockDialog = FullScreen(s, canvas, "lockDialog");
    lockDialog->AddComponent<Image>(menucolors::kDim);
    SceneObject* box = Panel(s, lockDialog, "Box", {0, 0}, {560, 300}, menucolors::kPanel);
    Label(s, box, "Message", "LEVEL LOCKED", {0, 80}, {520, 60}, 38);
    Label(s, box, "Hint", "FINISH THE EARLIER LEVELS FIRST", {0, 20}, {520, 40}, 22);
    Button* ok = MakeButton(s, box, "LockDialogeOkBtn", "OK", {0, -80}, {200, 70});
    OnClick(ok, screen, kLevels, "LockDialogeOkBtn", &ok->Owner());
    lockDialog->SetActive(false);

    // Overlays drawn over the level buttons, child i for level i + 1, stored inactive.
    SceneObject* locks = FullScreen(s, screen, "levelsLock");
    Ref<SceneObject> dialogRef = lockDialog;
    for (int n = 1; n <= 10; ++n) {
        // A locked tile still says which level it is.
        Button* lock = MakeButton(s, locks, "LockClicked" + std::to_string(n), std::to_string(n), GridPosition(n), kCell,
                                  Color{0.08f, 0.08f, 0.1f, 0.85f});
        lock->Owner().GetComponentInChildren<Text>(true)->color = Color{0.7f, 0.7f, 0.75f, 1};
        Label(s, &lock->Owner(), "Locked", "LOCKED", {0, -52}, {kCell.x, 30}, 20);
        OnClick(lock, screen, kLevels, "LockClicked");
        lock->onClick.AddListener([dialogRef] {
            if (SceneObject* d = dialogRef.Get()) d->SetActive(true);
        });
        lock->Owner().SetActive(false);
    }

    Button* back = MakeButton(s, screen, "BackClicked", "BACK", {-520, 300}, {180, 64}, menucolors::kButtonDark);
    OnClick(back, screen, kLevels, "BackClicked", &back->Owner());

    LoadingPanel lp = MakeLoadingPanel(s, canvas);
    levels->levelsLock = locks;
    levels->lockDialog = lockDialog;
    levels->loading = lp.panel;
    levels->progressSlider = lp.bar;

    AddClickSound(s);
}

SceneDefinition LevelSelectionSceneDefinition() {
    return {kLevelSelectionScene, "LevelSelection", {BuildLevelSelection}};
}

}  // namespace pg
