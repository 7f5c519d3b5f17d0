/*
 * Turns button presses on the HUD and dialogs into events, scene loads, preference changes and
 * advert requests. Buttons reach the methods through the names declared as operations. The
 * component itself keeps just two flags, one for the tool-control toggle and one for the
 * how-to-play prompt. Methods that load a scene first set the time scale back to 1, because a
 * pause leaves it at 0. The level to play is carried across a reload by the "levelno" preference.
 */
#include "game/hud/Generic_UI_Controllers.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/hud/HudAds.h"
#include "game/levelflow/EventManager.h"
#include "game/levelflow/VehicleManager.h"
#include "game/vehicle/CarController.h"

namespace pg {

void Generic_UI_Controllers::DeclareOperations(Operations<Generic_UI_Controllers>& ops) {
    using G = Generic_UI_Controllers;
    ops.Add("GamePause", &G::GamePause);
    ops.Add("Watch", &G::Watch);
    ops.Add("watchto", &G::watchto);
    ops.Add("CancelWatch", &G::CancelWatch);
    ops.Add("GameRestart", &G::GameRestart);
    ops.Add("GameCompleteRestart", &G::GameCompleteRestart);
    ops.Add("NextLevel", &G::NextLevel);
    ops.Add("MainMenu", &G::MainMenu);
    ops.Add("ObjectiveOk", &G::ObjectiveOk);
    ops.Add("RateUs", &G::RateUs);
    ops.Add("RateUsOk", &G::RateUsOk);
    ops.Add("RateUsLater", &G::RateUsLater);
    ops.Add("SwitchControls", &G::SwitchControls);
    ops.Add("SwitchSteer", &G::SwitchSteer);
    ops.Add("HelpScreenCross", &G::HelpScreenCross);
    ops.Add("OpenOtherLink", &G::OpenOtherLink);
}

void Generic_UI_Controllers::GamePause(bool pause) {
    if (pause) {
        Time::SetTimeScale(0);
        HudAds::s_ShowInterstitial(0.5f);
    } else {
        Time::SetTimeScale(1);
    }
    EventManager::ClickSoundEvent.Raise();
    // Raised after the time scale has changed, so listeners already see the new one.
    EventManager::GamePauseEvent.Raise(pause);
}

// Grants nothing itself: the revive waits for OnVideoClosed, and if no outcome arrives the offer
// simply remains.
void Generic_UI_Controllers::Watch() {
    // Bound to this component: an outcome arriving after the scene is gone is dropped.
    HudAds::s_ShowRewardVideo(HudAds::OnCloseAdCallback::Of<&Generic_UI_Controllers::OnVideoClosed>(this));
}

void Generic_UI_Controllers::OnVideoClosed(bool watched) {
    // Closed before its reward: the offer stays up.
    if (watched) watchto();
}

void Generic_UI_Controllers::watchto() {
    // Vehicle index 0 has its own revive event; every other index shares the second one.
    if (VehicleManager::currentVehicleIndex == 0) EventManager::ReviveEvent.Raise();
    else EventManager::ReviveEvent2.Raise();
    EventManager::RescueEvent.Raise(false);
    AudioListener::SetVolume(1.0f);
}

// Declining the rescue fails the level, and the fail event goes out before the interstitial is
// requested.
void Generic_UI_Controllers::CancelWatch() {
    EventManager::RescueEvent.Raise(false);
    EventManager::GameFailEvent.Raise();
    AudioListener::SetVolume(1.0f);
    HudAds::s_ShowInterstitial(0.5f);
}

void Generic_UI_Controllers::GameRestart() {
    EventManager::ClickSoundEvent.Raise();
    Time::SetTimeScale(1);
    // "levelno" is left alone, so the scene reloads with the same stored number.
    SceneManager::LoadScene(SceneManager::ActiveSceneIndex());
}

void Generic_UI_Controllers::GameCompleteRestart() {
    EventManager::ClickSoundEvent.Raise();
    Time::SetTimeScale(1);
    // NextLevel reloads with the number as it stands, which relies on completion having already
    // advanced it. Replaying the finished level therefore takes one off, for example 6 back to 5.
    Prefs::SetInt("levelno", Prefs::GetInt("levelno") - 1);
    Log::Print("level num : ", Prefs::GetInt("levelno"));
    SceneManager::LoadScene(SceneManager::ActiveSceneIndex());
}

void Generic_UI_Controllers::NextLevel() {
    EventManager::ClickSoundEvent.Raise();
    Time::SetTimeScale(1);
    SceneManager::LoadScene(SceneManager::ActiveSceneIndex());
}

void Generic_UI_Controllers::MainMenu() {
    EventManager::ClickSoundEvent.Raise();
    Time::SetTimeScale(1);
    SceneManager::LoadScene(0);
}

void Generic_UI_Controllers::ObjectiveOk() {
    EventManager::ClickSoundEvent.Raise();
    EventManager::ObjectiveDialogeEvent.Raise(false, "");
    // The how-to-play prompt follows only the first confirmed objective. The flag lives in this
    // component, so a newly created one prompts again.
    if (!isDone) {
        isDone = true;
        EventManager::HowToplayDialogeEvent.Raise(true);
    }
}

void Generic_UI_Controllers::RateUs() { EventManager::ClickSoundEvent.Raise(); }

void Generic_UI_Controllers::RateUsOk() {
    EventManager::ClickSoundEvent.Raise();
    EventManager::RateUSLikeitEvent.Raise();
    // Agreeing to rate overwrites the count with -1; RateUsLater leaves it untouched.
    Prefs::SetInt("rateuscount", -1);
}

void Generic_UI_Controllers::RateUsLater() {
    EventManager::ClickSoundEvent.Raise();
    EventManager::RateUSNotNowEvent.Raise();
}

void Generic_UI_Controllers::SwitchControls() {
    // Flipped before the event, so the first press sends true and the second false.
    temp = !temp;
    EventManager::SwitchToolControlsEvent.Raise(temp);
}

void Generic_UI_Controllers::SwitchSteer(int mode) {
    EventManager::HowToplayDialogeEvent.Raise(false);
    EventManager::SwitchSteerControlEvent.Raise(static_cast<eSteerControlType>(mode));
    Constants::isSteeringWheel = mode == 1;
    Constants::isSteerButton = mode == 2;
    // Every mode other than 1 and 2 counts as tilt, so exactly one flag and one highlight is on:
    // mode 0 sets isSteertilt and shows tiltSelected. The event above carries the number as given.
    Constants::isSteertilt = mode != 1 && mode != 2;
    SetActiveIfAlive(steerSelected, mode == 1);
    SetActiveIfAlive(buttonSelected, mode == 2);
    SetActiveIfAlive(tiltSelected, mode != 1 && mode != 2);
}

void Generic_UI_Controllers::HelpScreenCross() { EventManager::ShowHelpScreenEvent.Raise(false); }

void Generic_UI_Controllers::OpenOtherLink(std::string url) {
    EventManager::ClickSoundEvent.Raise();
    Application::OpenURL(url);
}

}  // namespace pg
