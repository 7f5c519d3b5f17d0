/*
 * Runs the main menu on three stored settings: "traction" is 1 for the TAuto icon and 2 for
 * TManual, while "sound" and "music" are 0 for on and 1 for off. OnStart fills in missing keys and
 * DefaultSet copies the values to the icons; after that each switch changes its preference and its
 * icons together. Leaving the menu and closing the settings panel are done in two steps: the
 * animator is told to play out, and a delayed call finishes the job.
 */
#include "game/frontend/MainMenuScipt.h"

#include "engine/anim/Animator.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "game/ads/FwGlobals.h"
#include "game/levelflow/EventManager.h"

namespace pg {

bool MainMenuScipt::isSplashShown = false;

namespace {
void ScaleTo(SceneObject* obj, float s) {
    if (obj) obj->transform.SetLocalScale({s, s, s});
}
// Flips a preference that reads 1 for off and 0 for on, and shows the icon that matches.
void FlipOffSwitch(const char* key, const Ref<SceneObject>& onIcon, const Ref<SceneObject>& offIcon) {
    // A stored 0 shows the off icon and becomes 1; anything else shows the on icon and becomes 0,
    // so an odd value such as 7 is back in range after one press.
    bool turnOff = Prefs::GetInt(key) == 0;
    SetActiveIfAlive(onIcon, !turnOff);
    SetActiveIfAlive(offIcon, turnOff);
    Prefs::SetInt(key, turnOff ? 1 : 0);
}
// The length of the current state on layer 0, or 0 with no animator.
float CurrentStateLength(const SceneObject* obj) {
    const Animator* a = obj ? obj->GetComponent<Animator>() : nullptr;
    return a ? a->GetCurrentAnimatorStateInfo(0).length : 0.0f;
}
}  // namespace

// Bindings refer to these strings, so renaming one means changing the bindings too. "SceneChange"
// and "DisableSettingDialoge" are also the names given to CallLater below.
void MainMenuScipt::DeclareOperations(Operations<MainMenuScipt>& ops) {
    ops.Add("DefaultSet", &MainMenuScipt::DefaultSet);
    ops.Add("PlayClicked", &MainMenuScipt::PlayClicked);
    ops.Add("SceneChange", &MainMenuScipt::SceneChange);
    ops.Add("SettingBtn", &MainMenuScipt::SettingBtn);
    ops.Add("SettingDialogeClose", &MainMenuScipt::SettingDialogeClose);
    ops.Add("DisableSettingDialoge", &MainMenuScipt::DisableSettingDialoge);
    ops.Add("TransmissionNext", &MainMenuScipt::TransmissionNext);
    ops.Add("SoundBtn", &MainMenuScipt::SoundBtn);
    ops.Add("MusicBtn", &MainMenuScipt::MusicBtn);
    ops.Add("ExitBtn", &MainMenuScipt::ExitBtn);
    ops.Add("ExitYes", &MainMenuScipt::ExitYes);
    ops.Add("ExitNo", &MainMenuScipt::ExitNo);
    ops.Add("MoreApps", &MainMenuScipt::MoreApps);
    ops.Add("feedBack", &MainMenuScipt::feedBack);
    ops.Add("buttonUnPress", &MainMenuScipt::buttonUnPress);
    ops.Add("OnBtnMoreGame", &MainMenuScipt::OnBtnMoreGame);
    ops.Add("OnBtnRateGame", &MainMenuScipt::OnBtnRateGame);
    ops.Add("OpenOtherLink", &MainMenuScipt::OpenOtherLink);
}

void MainMenuScipt::OnStart() {
    // A first run is recognised key by key: a stored value, whatever it is, stays.
    if (!Prefs::HasKey("traction")) Prefs::SetInt("traction", 1);
    if (!Prefs::HasKey("sound")) Prefs::SetInt("sound", 0);
    if (!Prefs::HasKey("music")) Prefs::SetInt("music", 0);
    // Runs after the seeding, so the icons are set from keys that exist.
    DefaultSet();
    // The flag is static, so coming back to the menu in the same process doesn't show a finished
    // splash again.
    if (!isSplashShown) StartRoutine(splashdisable());
}

// Each pair gets opposite states, so exactly one icon of a pair is switched on. Only the exact
// values 2, 1 and 1 select the manual and off icons; any other value falls to TAuto or on.
void MainMenuScipt::DefaultSet() {
    bool manual = Prefs::GetInt("traction") == 2;
    SetActiveIfAlive(TManual, manual);
    SetActiveIfAlive(TAuto, !manual);
    bool soundOffNow = Prefs::GetInt("sound") == 1;
    SetActiveIfAlive(soundOff, soundOffNow);
    SetActiveIfAlive(soundOn, !soundOffNow);
    bool musicOffNow = Prefs::GetInt("music") == 1;
    SetActiveIfAlive(musicOff, musicOffNow);
    SetActiveIfAlive(musicOn, !musicOffNow);
}

Routine MainMenuScipt::splashdisable() {
    SetActiveIfAlive(splash, true);
    co_await WaitSeconds(2.5);
    // Only a splash that ran to its end counts: leaving the menu early ends this routine here.
    isSplashShown = true;
    SetActiveIfAlive(splash, false);
}

void MainMenuScipt::PlayClicked(SceneObject* obj) {
    ScaleTo(obj, 0.8f);
    EventManager::ClickSoundEvent.Raise();
    Animator* anim = GetComponent<Animator>();
    if (anim) anim->SetBool("out", true);
    // The state playing at the press decides the wait; the leave state starts on the next update.
    CallLater("SceneChange", CurrentStateLength(&Owner()) + 0.1f);
}

void MainMenuScipt::SceneChange() { SceneManager::LoadScene(1); }

void MainMenuScipt::SettingBtn() {
    EventManager::ClickSoundEvent.Raise();
    SetActiveIfAlive(SettingDialoge, true);
    if (SceneObject* panel = SettingDialoge.Get())
        if (Animator* a = panel->GetComponent<Animator>()) {
            // The two bools are set as a pair. With transitions like those of ScreenController, an
            // "out" left true from the last close would send the panel straight out again.
            a->SetBool("in", true);
            a->SetBool("out", false);
        }
}

void MainMenuScipt::SettingDialogeClose() {
    EventManager::ClickSoundEvent.Raise();
    SceneObject* panel = SettingDialoge.Get();
    if (panel)
        if (Animator* a = panel->GetComponent<Animator>()) {
            a->SetBool("in", false);
            a->SetBool("out", true);
        }
    // The panel stays active during the wait, because switching it off at once would hide the
    // closing animation. The length is that of the state current at the press, and 0 when there is
    // no panel or animator.
    CallLater("DisableSettingDialoge", CurrentStateLength(panel));
}

void MainMenuScipt::DisableSettingDialoge() { SetActiveIfAlive(SettingDialoge, false); }

void MainMenuScipt::TransmissionNext() {
    EventManager::ClickSoundEvent.Raise();
    // Any value other than 1 takes the second branch, so presses alternate 1, 2, 1, and an
    // unexpected value returns to 1.
    if (Prefs::GetInt("traction") == 1) {
        SetActiveIfAlive(TAuto, false);
        SetActiveIfAlive(TManual, true);
        Prefs::SetInt("traction", 2);
    } else {
        SetActiveIfAlive(TAuto, true);
        SetActiveIfAlive(TManual, false);
        Prefs::SetInt("traction", 1);
    }
    Log::Print("traction : ", Prefs::GetInt("traction"));
}

void MainMenuScipt::SoundBtn() {
    FlipOffSwitch("sound", soundOn, soundOff);
    // Raised after the flip, so a listener that reads "sound" sees the new setting for this very
    // click.
    EventManager::ClickSoundEvent.Raise();
}

void MainMenuScipt::MusicBtn() {
    EventManager::ClickSoundEvent.Raise();
    FlipOffSwitch("music", musicOn, musicOff);
}

// Only opens the question; the application quits from ExitYes.
void MainMenuScipt::ExitBtn() { SetActiveIfAlive(ExitDialoge, true); }

void MainMenuScipt::ExitYes() {
    EventManager::ClickSoundEvent.Raise();
    Application::Quit();
}

void MainMenuScipt::ExitNo() {
    EventManager::ClickSoundEvent.Raise();
    SetActiveIfAlive(ExitDialoge, false);
}

// Gives the press feedback and opens no page; the store page is opened by OnBtnMoreGame.
void MainMenuScipt::MoreApps(SceneObject* obj) {
    ScaleTo(obj, 0.8f);
    EventManager::ClickSoundEvent.Raise();
}

void MainMenuScipt::feedBack(SceneObject* obj) {
    ScaleTo(obj, 0.8f);
    EventManager::ClickSoundEvent.Raise();
}

// Brings back full size after the 0.8 scale set by the press handlers.
void MainMenuScipt::buttonUnPress(SceneObject* obj) { ScaleTo(obj, 1.0f); }

void MainMenuScipt::OnBtnMoreGame() { FwGlobals::MoreGame(); }

void MainMenuScipt::OnBtnRateGame() { FwGlobals::RateGame(); }

void MainMenuScipt::OpenOtherLink(std::string url) {
    EventManager::ClickSoundEvent.Raise();
    Application::OpenURL(url);
}

}  // namespace pg
