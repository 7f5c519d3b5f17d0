#pragma once
namespace pg {
// Script commands and the dump key for the advert networks, the ad scheduler and analytics.
void RegisterAdsScript();
}
