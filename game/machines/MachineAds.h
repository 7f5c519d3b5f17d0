#pragma once
// The machines' one way to ask for an advert: an interstitial after a delay in seconds of real
// time. The ad scheduler installs its entry point here when it exists; until then a request is
// only logged and counted.
#include <functional>

namespace pg {

class MachineAds {
public:
    static void s_ShowInterstitial(float delay);
    static inline std::function<void(float)> showInterstitial;
    // Requests made since start-up (tests and the script driver read it).
    static inline int interstitialRequests = 0;
    static inline float lastDelay = 0;
};

}  // namespace pg
