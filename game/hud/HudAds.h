#pragma once
// The HUD's requests for adverts. Interstitials go through the same entry as the machines'
// (MachineAds); the rewarded video to the ad scheduler, which without a video ready shows
// "VIDEO IS NOT READY!" and never calls back. `showRewardVideo`, when set, takes the rewarded
// requests instead (tests). Requests are counted so tests and scripts can see a button asked.
#include <functional>

#include "engine/core/Callback.h"

namespace pg {

class HudAds {
public:
    // True: the video counted as watched.
    using OnCloseAdCallback = Callback<bool>;
    static void s_ShowInterstitial(float delay);
    static void s_ShowRewardVideo(OnCloseAdCallback closeCallback);
    static inline std::function<void(OnCloseAdCallback)> showRewardVideo;
    static inline int interstitialRequests = 0;
    static inline float lastDelay = 0;
    static inline int rewardRequests = 0;
};

// Gives the ad scheduler the HUD's floating message for its "VIDEO IS NOT READY!".
void RegisterHudAdHooks();

}  // namespace pg
