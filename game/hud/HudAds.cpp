/*
 * Counts the HUD's advert requests and passes them on, letting a replacement function take the
 * rewarded ones.
 */
#include "game/hud/HudAds.h"

#include "game/ads/AdmobScript.h"
#include "game/hud/BubbleInfoUGUI.h"
#include "game/machines/MachineAds.h"

namespace pg {

void HudAds::s_ShowInterstitial(float delay) {
    ++interstitialRequests;
    lastDelay = delay;
    MachineAds::s_ShowInterstitial(delay);
}

void HudAds::s_ShowRewardVideo(OnCloseAdCallback closeCallback) {
    // Counted before the route is chosen, so requests taken by the replacement are included.
    ++rewardRequests;
    if (showRewardVideo) {
        showRewardVideo(std::move(closeCallback));
        return;
    }
    AdmobScript::s_ShowRewardVideo(std::move(closeCallback));
}

void RegisterHudAdHooks() {
    AdmobScript::s_ShowTextHook = [](const std::string& text) { BubbleInfoUGUI::s_ShowText(text); };
}

}  // namespace pg
