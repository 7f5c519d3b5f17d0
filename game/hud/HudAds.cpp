#include "game/hud/HudAds.h"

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
    BubbleInfoUGUI::s_ShowText("VIDEO IS NOT READY!");
}

}  // namespace pg
