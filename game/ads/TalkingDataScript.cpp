/*
 * Keeps one analytics object alive across scene loads. OnCreate lets the first object stay and
 * sets its canDestory flag, which OnStart and OnDestroy test so that only that object opens and
 * ends the session. Screen titles take a separate path, from the initializer through the tracker
 * to the same service.
 */
#include "game/ads/TalkingDataScript.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/services/Services.h"

namespace pg {

Ref<TalkingDataScript> TalkingDataScript::Instance;
Ref<GoogleAnalyticsInitializer> GoogleAnalyticsInitializer::instance;

void TalkingDataScript::OnCreate() {
    if (TalkingDataScript* first = Instance.Get(); first && first != this) {
        // The copy a later load of the scene brings.
        canDestory = false;
        // The flag is already false, so the copy's OnDestroy returns early and leaves the first
        // object's session open.
        SceneObject::Destroy(&Owner());
        return;
    }
    Instance = this;
    // Otherwise a scene change would destroy the object and end the session.
    SceneManager::DontDestroyOnLoad(&Owner());
    canDestory = true;
}

void TalkingDataScript::OnStart() {
    if (!canDestory) return;
    Log::Info("start...!!!!!!!!!!");
    auto& analytics = ads::Services::Get().Analytics();
    analytics.OnStart(productId, "Google");
    analytics.SetAccount(analytics.GetDeviceId());
}

void TalkingDataScript::OnDestroy() {
    if (!canDestory) return;
    ads::Services::Get().Analytics().OnEnd();
    Log::Info("onDestroy");
}

void GoogleAnalyticsV4::LogScreen(const std::string& title) { ads::Services::Get().Analytics().LogScreen(title); }

void GoogleAnalyticsInitializer::DeclareOperations(Operations<GoogleAnalyticsInitializer>& ops) {
    ops.Add("LogScreen", &GoogleAnalyticsInitializer::LogScreen);
}

void GoogleAnalyticsInitializer::OnStart() { instance = this; }

void GoogleAnalyticsInitializer::LogScreen(std::string title) { googleAnalytics->LogScreen(title); }

}  // namespace pg
