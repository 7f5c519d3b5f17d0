#pragma once
// The level grid: locks above the highest unlocked level, the chosen level stored and the game
// scene loaded behind a loading panel.
#include "engine/core/SceneObject.h"
#include "engine/ui/Controls.h"

namespace pg {

class LevelSelectionScript : public Behaviour {
    PG_COMPONENT(LevelSelectionScript)
public:
    Ref<SceneObject> levelsLock;  // children 0..9: the overlays of levels 1..10
    Ref<SceneObject> lockDialog;
    Ref<SceneObject> loading;
    Ref<Slider> progressSlider;

    static void DeclareOperations(Operations<LevelSelectionScript>& ops);

    void OnStart() override;

    void LevelSelect(int levelnum);
    void LockClicked();
    void LockDialogeOkBtn(SceneObject* obj);
    void ButtonPressed(SceneObject* obj);
    void ButtonReleased(SceneObject* obj);
    void BackClicked(SceneObject* obj);
    void loadLevelnew(int sceneIndex);

private:
    void SetLock();
    Routine LoadAsync(int sceneIndex);
};

}  // namespace pg
