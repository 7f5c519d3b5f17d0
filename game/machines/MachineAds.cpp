/*
 * Counts each request and notes its delay before passing it on, so dropped requests are counted
 * too.
 */
#include "game/machines/MachineAds.h"

#include "engine/core/Log.h"
#include "game/ads/AdmobScript.h"

namespace pg {

void MachineAds::s_ShowInterstitial(float delay) {
    ++interstitialRequests;
    lastDelay = delay;
    Log::Print("interstitial requested in ", delay, " s");
    AdmobScript::s_ShowInterstitial(delay);
}

}  // namespace pg
