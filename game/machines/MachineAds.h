#pragma once
// The machines' one way to ask for an advert: an interstitial after a delay in seconds of real
// time, passed to the ad scheduler's request (which drops it while there is no scheduler).
namespace pg {

class MachineAds {
public:
    static void s_ShowInterstitial(float delay);
    // Requests made since start-up (tests and the script driver read it).
    static inline int interstitialRequests = 0;
    static inline float lastDelay = 0;
};

}  // namespace pg
