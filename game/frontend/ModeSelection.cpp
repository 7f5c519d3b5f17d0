/*
 * Handles the mode screen's buttons: the choice between two modes is held in `free`, and Play acts
 * on it. With free mode chosen, Play shows the loading panel and loads the game scene
 * asynchronously; otherwise it waits while the screen animates out and then moves on by scene
 * index. Both ways run as routines of this component. Play and loadLevelnew start nothing while
 * the scene manager reports a load under way.
 */
#include "game/frontend/ModeSelection.h"

#include "engine/anim/Animator.h"
#include "engine/core/Application.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "game/frontend/SceneLoading.h"
#include "game/levelflow/EventManager.h"

namespace pg {

namespace {
constexpr int kFreeModeLevel = 31;
constexpr int kGameSceneIndex = 3;
}  // namespace

void ModeSelection::DeclareOperations(Operations<ModeSelection>& ops) {
    ops.Add("Career", &ModeSelection::Career);
    ops.Add("Free", &ModeSelection::Free);
    ops.Add("Play", &ModeSelection::Play);
    ops.Add("Back", &ModeSelection::Back);
    ops.Add("OpenOtherLink", &ModeSelection::OpenOtherLink);
    ops.Add("loadLevelnew", &ModeSelection::loadLevelnew);
}

void ModeSelection::OnStart() {
    SetActiveIfAlive(freeGlow, false);
    SetActiveIfAlive(careerGlow, false);
}

void ModeSelection::Career() {
    SetActiveIfAlive(freeGlow, false);
    SetActiveIfAlive(careerGlow, true);
    free = false;
    EventManager::ClickSoundEvent.Raise();
}

void ModeSelection::Free() {
    SetActiveIfAlive(freeGlow, true);
    SetActiveIfAlive(careerGlow, false);
    EventManager::ClickSoundEvent.Raise();
    // Stored at the choice rather than at Play, so the number is in the preferences before the
    // game scene starts loading.
    Prefs::SetInt("levelno", kFreeModeLevel);
    free = true;
}

void ModeSelection::Play() {
    EventManager::ClickSoundEvent.Raise();
    // A press while the game scene is loading would restart the load: it starts nothing.
    if (SceneManager::IsLoading()) return;
    Animator* anim = GetComponent<Animator>();
    if (free) {
        SetActiveIfAlive(loading, true);
        StartRoutine(LoadAsync(kGameSceneIndex));
        if (anim) anim->SetBool("out", true);
    } else {
        if (anim) anim->SetBool("out", true);
        StartRoutine(SceneChange(1));
    }
}

void ModeSelection::Back() {
    EventManager::ClickSoundEvent.Raise();
    // Neighbouring screens are found by index, so the scene order matters: from scene 1 this loads
    // scene 0.
    SceneManager::LoadScene(Owner().GetScene().Index() - 1);
}

void ModeSelection::OpenOtherLink(std::string url) {
    EventManager::ClickSoundEvent.Raise();
    Application::OpenURL(url);
}

void ModeSelection::loadLevelnew(int sceneIndex) {
    if (SceneManager::IsLoading()) return;
    StartRoutine(LoadAsync(sceneIndex));
}

Routine ModeSelection::SceneChange(int num) {
    // Read as the routine starts, right after "out" was set: the state still playing decides.
    Animator* anim = GetComponent<Animator>();
    // The number of clips serves as the wait in seconds: one clip waits one second, while no
    // animator or no clips waits a single frame.
    int clips = anim ? anim->GetCurrentAnimatorStateInfo(0).clipCount : 0;
    if (clips > 0)
        co_await WaitSeconds(clips);
    else
        co_await NextFrame();
    // Only a step of 1 changes the scene, from 1 to 2 here; another value would wait and load
    // nothing.
    if (num == 1) SceneManager::LoadScene(Owner().GetScene().Index() + num);
}

Routine ModeSelection::LoadAsync(int sceneIndex) { return LoadSceneWithBar(sceneIndex, progressSlider); }

}  // namespace pg
