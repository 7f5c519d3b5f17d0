#pragma once
// The video-ad network's wrapper: a plain "video" placement and a "rewardedVideo" one whose
// result comes back through a callback.
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/services/VideoAds.h"
#include "engine/core/Callback.h"

namespace pg {

class FwPlumeAds : public Behaviour {
    PG_COMPONENT(FwPlumeAds)
public:
    // True: the rewarded video finished; the text is the result's name.
    using FwPlumeAdsCallback = Callback<bool, std::string>;

    static bool isTest;
    // The app's game id at the network; filled from the advert settings.
    static std::string gameId;

    void OnStart() override;

    bool ShowVideoAd();
    bool IsVideoAdReady();
    bool ShowRewardVideo(FwPlumeAdsCallback callback);
    bool IsRewardVideoReady();
    void HandleShowResult(ads::ShowResult result);

    static void ResetStatics();
};

}  // namespace pg
