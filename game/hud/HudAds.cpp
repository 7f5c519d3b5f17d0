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
    ++rewardRequests;
    if (showRewardVideo) {
        showRewardVideo(std::move(closeCallback));
        return;
    }
    // The HUD's callback checks that its own component is still there.
    AdmobScript::s_ShowRewardVideo(closeCallback ? AdmobScript::OnCloseAdCallback::Free(std::move(closeCallback))
                                                 : AdmobScript::OnCloseAdCallback());
}

void RegisterHudAdHooks() { AdmobScript::s_ShowTextHook = [](const std::string& text) { BubbleInfoUGUI::s_ShowText(text); }; }

}  // namespace pg
