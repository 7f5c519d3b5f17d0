/*
 * Owns the two simulated ad networks, the analytics client and the on-screen card, and ties them
 * to the engine's frame and scene events. EndFrame advances both networks and then shows whichever
 * card they report. A close goes from the card layer through CloseShowing to the network whose
 * card is up.
 */
#include "engine/services/Services.h"

#include "engine/core/Time.h"

namespace pg::ads {

std::filesystem::path Services::SettingsFile(const std::filesystem::path& dataDir) {
    return dataDir / "ads-settings.txt";
}

Services& Services::Get() {
    return Engine::Get().Own<Services>([] {
        const auto& dir = Engine::Get().Config().dataDir;
        // With no data directory the defaults are used and no file is read or written.
        return std::make_unique<Services>(dir.empty() ? AdsSettings{} : AdsSettings::LoadOrCreate(SettingsFile(dir)));
    });
}

bool Services::Exists() { return Engine::Exists() && Engine::Get().Find<Services>(); }

Services& Services::Use(AdsSettings settings) {
    return Engine::Get().Replace(std::make_unique<Services>(std::move(settings)));
}

// The card layer's callback holds this pointer, so the object must stay at one address.
Services::Services(AdsSettings settings) : settings_(std::move(settings)), card_([this] { CloseShowing(); }) {
    admob_ = std::make_unique<SimAdmob>(settings_.interstitial, settings_.rewarded, settings_.banner, settings_.seed);
    // The seed is shifted by one so the two networks do not draw the same random sequence.
    video_ = std::make_unique<SimVideoAds>(settings_.video, settings_.videoSupported, settings_.videoDefaultPlacement,
                                           std::vector<std::string>{"video", "rewardedVideo"}, settings_.seed + 1);
    bool interactive = false;
    std::filesystem::path dir;
    // Built without an engine, the object is not interactive and its analytics stay in memory.
    if (Engine::Exists()) {
        interactive = !Engine::Get().Config().headless;
        dir = Engine::Get().Config().dataDir;
    }
    admob_->SetClock([] { return Time::RealtimeSinceStartup(); });
    video_->SetClock([] { return Time::RealtimeSinceStartup(); });
    // Passes the mode on to both networks, so they must exist by now.
    SetInteractive(interactive);
    analytics_ = std::make_unique<AnalyticsClient>(dir);
}

Services::~Services() = default;

void Services::SetInteractive(bool interactive) {
    interactive_ = interactive;
    admob_->SetInteractive(interactive);
    video_->SetInteractive(interactive);
}

void Services::EndFrame() {
    double now = Time::RealtimeSinceStartup();
    admob_->Pump(now);
    video_->Pump(now);
    auto card = Showing();
    // The scene is noted when a card first appears and kept while one stays up, so SceneUnloading
    // can tell whose card it is.
    if (!card) cardScene_ = nullptr;
    else if (!cardScene_ && Engine::Exists()) cardScene_ = Engine::Get().ActiveScene();
    card_.Show(card);
}

void Services::SceneUnloading(Scene& scene) {
    // Unloading some other scene leaves the card alone.
    if (cardScene_ != &scene) return;
    cardScene_ = nullptr;
    admob_->CloseShowing();
    video_->CloseShowing();
    card_.Show(std::nullopt);
}

// AdMob's card wins when both networks have one.
std::optional<AdCard> Services::Showing() const {
    if (auto c = admob_->Showing()) return c;
    return video_->Showing();
}

void Services::CloseShowing() {
    if (admob_->Showing())
        admob_->CloseShowing();
    else
        video_->CloseShowing();
    // Asks again, since the other network may have a card waiting behind the closed one.
    card_.Show(Showing());
}

}  // namespace pg::ads
