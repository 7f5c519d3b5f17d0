/*
 * Runs the level grid from two preferences: "unlocklevelno" decides which overlays are switched on
 * at the start, and "levelno" carries the picked level over to the game scene. A pick stores the
 * number, shows the loading panel and starts a routine that loads the scene while driving the
 * progress bar.
 */
#include "game/frontend/LevelSelectionScript.h"

#include <algorithm>

#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "game/frontend/SceneLoading.h"
#include "game/levelflow/EventManager.h"

namespace pg {

namespace {
void ScaleTo(SceneObject* obj, float s) {
    if (obj) obj->transform.SetLocalScale({s, s, s});
}
constexpr int kLevelCount = 10;
constexpr int kGameSceneIndex = 3;
}  // namespace

void LevelSelectionScript::DeclareOperations(Operations<LevelSelectionScript>& ops) {
    ops.Add("LevelSelect", &LevelSelectionScript::LevelSelect);
    ops.Add("LockClicked", &LevelSelectionScript::LockClicked);
    ops.Add("LockDialogeOkBtn", &LevelSelectionScript::LockDialogeOkBtn);
    ops.Add("ButtonPressed", &LevelSelectionScript::ButtonPressed);
    ops.Add("ButtonReleased", &LevelSelectionScript::ButtonReleased);
    ops.Add("BackClicked", &LevelSelectionScript::BackClicked);
    ops.Add("loadLevelnew", &LevelSelectionScript::loadLevelnew);
}

void LevelSelectionScript::OnStart() { SetLock(); }

// With 3 stored, i runs from 3 to 9 and levels 4 to 10 get their locks; 10 or more locks nothing.
// The max keeps a negative stored value from becoming a negative child index.
void LevelSelectionScript::SetLock() {
    if (!Prefs::HasKey("unlocklevelno")) Prefs::SetInt("unlocklevelno", 1);
    int u = Prefs::GetInt("unlocklevelno");
    SceneObject* locks = levelsLock.Get();
    if (!locks) return;
    // Child i covers level i + 1: every level above u is locked; the others keep their stored state.
    for (int i = std::max(u, 0); i < kLevelCount; ++i)
        if (Transform* child = locks->transform.GetChild(i)) child->Owner().SetActive(true);
}

void LevelSelectionScript::LevelSelect(int levelnum) {
    EventManager::ClickSoundEvent.Raise();
    // A second pick while the game scene loads would change the level under the running load.
    if (SceneManager::IsLoading()) return;
    // Written before the load starts, so the number is in place when the game scene reads its
    // preferences.
    Prefs::SetInt("levelno", levelnum);
    SetActiveIfAlive(loading, true);
    StartRoutine(LoadAsync(kGameSceneIndex));
}

void LevelSelectionScript::LockClicked() { EventManager::ClickSoundEvent.Raise(); }

void LevelSelectionScript::LockDialogeOkBtn(SceneObject* obj) {
    EventManager::ClickSoundEvent.Raise();
    ScaleTo(obj, 0.8f);
    SetActiveIfAlive(lockDialog, false);
}

void LevelSelectionScript::ButtonPressed(SceneObject* obj) {
    EventManager::ClickSoundEvent.Raise();
    ScaleTo(obj, 0.8f);
}

// Undoes the 0.8 scale that ButtonPressed set.
void LevelSelectionScript::ButtonReleased(SceneObject* obj) { ScaleTo(obj, 1.0f); }

void LevelSelectionScript::BackClicked(SceneObject* obj) {
    EventManager::ClickSoundEvent.Raise();
    ScaleTo(obj, 0.8f);
    // Back leads to the scene just before this one in index order, so reordering the scenes
    // changes where it goes.
    SceneManager::LoadScene(Owner().GetScene().Index() - 1);
}

// Loads by index alone: "levelno" keeps its earlier value and the loading panel is not shown.
void LevelSelectionScript::loadLevelnew(int sceneIndex) {
    if (SceneManager::IsLoading()) return;
    StartRoutine(LoadAsync(sceneIndex));
}

Routine LevelSelectionScript::LoadAsync(int sceneIndex) { return LoadSceneWithBar(sceneIndex, progressSlider); }

}  // namespace pg
