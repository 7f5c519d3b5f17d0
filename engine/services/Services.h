#pragma once
// The advert networks and the analytics client of the running engine, built on first use from
// the settings file in the data directory (in memory when there is none) and gone with the engine.
#include <memory>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/services/AdCardLayer.h"
#include "engine/services/Admob.h"
#include "engine/services/AdsSettings.h"
#include "engine/services/Analytics.h"
#include "engine/services/VideoAds.h"

namespace pg::ads {

class Services : public EngineModule {
public:
    // The current engine's; needs a live engine. The networks' threads end with it.
    static Services& Get();
    static bool Exists();
    // Builds the services with these settings instead of the file's (tests); replaces any built.
    static Services& Use(AdsSettings settings);

    explicit Services(AdsSettings settings);
    ~Services() override;

    const AdsSettings& Settings() const { return settings_; }
    SimAdmob& Admob() { return *admob_; }
    SimVideoAds& VideoAds() { return *video_; }
    AnalyticsClient& Analytics() { return *analytics_; }

    // The advert card on screen, from either network.
    std::optional<AdCard> Showing() const;
    // The card's close button.
    void CloseShowing();
    // In a window the player closes the cards; headless (or when no window could open) the
    // simulated viewer does.
    void SetInteractive(bool interactive);
    bool Interactive() const { return interactive_; }

    // Networks advance on the engine's real time at the end of every frame, and the card's
    // layer follows them, so it is in place before the next frame's pointer events.
    void EndFrame() override;
    // A card does not outlive the scene it was shown over.
    void SceneUnloading(Scene& scene) override;

    // The settings file in the data directory.
    static std::filesystem::path SettingsFile(const std::filesystem::path& dataDir);

private:
    AdsSettings settings_;
    std::unique_ptr<SimAdmob> admob_;
    std::unique_ptr<SimVideoAds> video_;
    std::unique_ptr<AnalyticsClient> analytics_;
    bool interactive_ = false;
    AdCardLayer card_;
    const Scene* cardScene_ = nullptr;
};

}  // namespace pg::ads
