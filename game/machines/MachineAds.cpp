#include "game/machines/MachineAds.h"

#include "engine/core/Log.h"

namespace pg {

void MachineAds::s_ShowInterstitial(float delay) {
    ++interstitialRequests;
    lastDelay = delay;
    Log::Print("interstitial requested in ", delay, " s");
    if (showInterstitial) showInterstitial(delay);
}

}  // namespace pg
