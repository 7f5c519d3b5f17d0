/*
 * Creates the menu's advert and analytics objects and passes the product key and the two links
 * from the service settings straight into the components that hold them.
 */
#include "game/scenes/AdsBuild.h"

#include "engine/services/Services.h"
#include "game/ads/AdmobScript.h"
#include "game/ads/AdsManager.h"
#include "game/ads/TalkingDataScript.h"

namespace pg {

void BuildAdsObjects(Scene& scene) {
    const auto& settings = ads::Services::Get().Settings();

    scene.Create("AdmobScript")->AddComponent<AdmobScript>();

    auto* talkingData = scene.Create("TalkingDataScript")->AddComponent<TalkingDataScript>();
    talkingData->productId = settings.analyticsProductKey;

    // The tracker is added before the initializer because the initializer takes a pointer to it;
    // both sit on one object.
    SceneObject* ga = scene.Create("GoogleAnalytics");
    auto* tracker = ga->AddComponent<GoogleAnalyticsV4>();
    ga->AddComponent<GoogleAnalyticsInitializer>()->googleAnalytics = tracker;

    SceneObject* manager = scene.Create("AdsManager");
    auto* ads = manager->AddComponent<AdsManager>();
    ads->rateUsLink = settings.rateUsLink;
    ads->moreAppsLink = settings.moreAppsLink;
    manager->AddComponent<AdsButtoncalling>();
}

}  // namespace pg
