#pragma once
// The main menu: first-run settings, the splash, Play, the settings panel with its three
// switches, the quit confirmation and the store links.
#include <string>

#include "engine/core/SceneObject.h"

namespace pg {

class MainMenuScipt : public Behaviour {
    PG_COMPONENT(MainMenuScipt)
public:
    Ref<SceneObject> splash;
    Ref<SceneObject> SettingDialoge;  // carries an animator with bools "in" and "out"
    Ref<SceneObject> TAuto, TManual;
    Ref<SceneObject> soundOn, soundOff;
    Ref<SceneObject> musicOn, musicOff;
    Ref<SceneObject> ExitDialoge;

    // True once a splash has run to its end in this process; never stored.
    static bool isSplashShown;

    static void DeclareOperations(Operations<MainMenuScipt>& ops);

    void OnStart() override;

    void DefaultSet();
    void PlayClicked(SceneObject* obj);
    void SceneChange();
    void SettingBtn();
    void SettingDialogeClose();
    void DisableSettingDialoge();
    void TransmissionNext();
    void SoundBtn();
    void MusicBtn();
    void ExitBtn();
    void ExitYes();
    void ExitNo();
    void MoreApps(SceneObject* obj);
    void feedBack(SceneObject* obj);
    void buttonUnPress(SceneObject* obj);
    void OnBtnMoreGame();
    void OnBtnRateGame();
    void OpenOtherLink(std::string url);

private:
    Routine splashdisable();
};

}  // namespace pg
