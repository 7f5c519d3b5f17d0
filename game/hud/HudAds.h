#pragma once
// The HUD's requests for adverts. Interstitials go through the same entry as the machines'
// (MachineAds); the rewarded video through `s_ShowRewardVideo`, which the ad scheduler serves by
// installing `showRewardVideo`. Without it no video is ever ready: the player sees
// "VIDEO IS NOT READY!" and the callback is never called. Requests are counted so tests and
// scripts can see a button asked.
#include <functional>

namespace pg {

class HudAds {
public:
    using OnCloseAdCallback = std::function<void(bool watched)>;
    static void s_ShowInterstitial(float delay);
    static void s_ShowRewardVideo(OnCloseAdCallback closeCallback);
    static inline std::function<void(OnCloseAdCallback)> showRewardVideo;
    static inline int interstitialRequests = 0;
    static inline float lastDelay = 0;
    static inline int rewardRequests = 0;
};

}  // namespace pg
