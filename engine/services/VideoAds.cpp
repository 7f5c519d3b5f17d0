/*
 * Simulates a video-ad network as a small state machine driven by time. Initialize starts a load
 * for the placements, Pump finishes loads that are due, Show uses up a ready placement, and Pump
 * later ends the video, reloads the placement and calls the result callback. Results go through a
 * pending list, so callbacks run only inside Pump. Time comes from Pump and an optional clock and
 * never runs backwards.
 */
#include "engine/services/VideoAds.h"

#include <algorithm>

namespace pg::ads {

const char* ShowResultName(ShowResult r) {
    switch (r) {
        case ShowResult::Failed: return "Failed";
        case ShowResult::Skipped: return "Skipped";
        case ShowResult::Finished: return "Finished";
    }
    return "Failed";
}

SimVideoAds::SimVideoAds(AdBehaviour behaviour, bool supported, std::string defaultPlacement,
                         std::vector<std::string> placements, unsigned seed)
    : behaviour_(behaviour), supported_(supported), default_(std::move(defaultPlacement)), rng_(seed) {
    failuresLeft_ = behaviour.loadFailures;
    // Indexing the map creates an empty entry, so repeated names merge; the default placement is
    // added even if the list lacks it.
    for (auto& p : placements) placements_[p];
    placements_[default_];
}

void SimVideoAds::Initialize(const std::string&, bool testMode) {
    // A second call changes nothing, the test mode included.
    if (!supported_ || initialized_) return;
    initialized_ = true;
    testMode_ = testMode;
    // Brings the time up to date first; otherwise the load would be timed from the last Pump and
    // could finish early.
    Touch();
    for (auto& [name, p] : placements_)
        if (!p.ready && !p.loading) StartLoad(p);
}

void SimVideoAds::Touch() {
    if (clock_) now_ = std::max(now_, clock_());
}

void SimVideoAds::StartLoad(Placement& p) {
    p.loading = true;
    p.loadDue = now_ + behaviour_.loadLatency;
}

bool SimVideoAds::IsReady() const { return IsReady(default_); }

bool SimVideoAds::IsReady(const std::string& placement) const {
    auto it = placements_.find(placement);
    // Nothing is ready while a video is up, which keeps shows to one at a time. An unknown name is
    // simply not ready and gets no entry.
    return it != placements_.end() && it->second.ready && !showing_;
}

void SimVideoAds::Show(const std::string& placement) { Show(placement, ShowOptions{}); }

void SimVideoAds::Show(const std::string& placement, ShowOptions options) {
    if (!IsReady(placement)) {
        pendingResults_.emplace_back(std::move(options), ShowResult::Failed);
        return;
    }
    Touch();
    Placement& p = placements_[placement];
    p.ready = false;
    ++shows_;
    lastShown_ = placement;
    ShowingVideo v;
    v.placement = placement;
    v.started = now_;
    v.length = behaviour_.watchSeconds;
    // A rewarded video can be closed once it has played; a plain one like an interstitial.
    v.closableAt = now_ + (placement == "rewardedVideo" ? behaviour_.watchSeconds : behaviour_.closeEarlySeconds);
    v.options = std::move(options);
    if (interactive_) {
        // A negative end means no end by time; CloseShowing sets the real one.
        v.endsAt = -1;
    } else {
        switch (behaviour_.viewer) {
            case ViewerBehaviour::WatchToEnd:
                v.result = ShowResult::Finished;
                // Shown at 100 with watchSeconds 15, the video ends at the first Pump at or after
                // 115.
                v.endsAt = now_ + behaviour_.watchSeconds;
                break;
            case ViewerBehaviour::CloseEarly:
                v.result = ShowResult::Skipped;
                v.endsAt = now_ + behaviour_.closeEarlySeconds;
                break;
            case ViewerBehaviour::LeaveApp:
                // The player left before the end: the show did not complete.
                v.result = ShowResult::Failed;
                v.endsAt = now_ + behaviour_.closeEarlySeconds;
                break;
        }
    }
    showing_ = std::move(v);
}

// Restarts the count of forced failures. A load or video already under way keeps the times it was
// given.
void SimVideoAds::SetBehaviour(AdBehaviour behaviour) {
    behaviour_ = behaviour;
    failuresLeft_ = behaviour.loadFailures;
}

void SimVideoAds::SetReady(const std::string& placement, bool ready) {
    Placement& p = placements_[placement];
    p.ready = ready;
    // Cancels a load in progress, so Pump cannot overwrite the value just set.
    p.loading = false;
}

void SimVideoAds::Pump(double now) {
    now_ = std::max(now_, now);
    if (initialized_) {
        for (auto& [name, p] : placements_) {
            // The tiny margin lets a load count as due when rounding leaves the time a hair short
            // of it.
            if (!p.loading || now_ + 1e-9 < p.loadDue) continue;
            p.loading = false;
            if (LoadFills(behaviour_, failuresLeft_, rng_))
                p.ready = true;
            else
                StartLoad(p);  // the network keeps trying on its own
        }
    }
    if (showing_ && showing_->endsAt >= 0 && now_ + 1e-9 >= showing_->endsAt) {
        // Moved out and cleared before the result is queued, so a callback finds no video showing
        // and may start another.
        ShowingVideo v = std::move(*showing_);
        showing_.reset();
        if (initialized_) StartLoad(placements_[v.placement]);
        pendingResults_.emplace_back(std::move(v.options), v.result);
    }
    // Callbacks may show again; those results wait for the next pump.
    auto results = std::move(pendingResults_);
    pendingResults_.clear();
    for (auto& [opts, r] : results)
        if (opts.resultCallback) opts.resultCallback(r);
}

std::optional<AdCard> SimVideoAds::Showing() const {
    // A closed video is hidden at once, though it stays in showing_, blocking other shows, until
    // the next Pump ends it.
    if (!showing_ || showing_->closed) return std::nullopt;
    AdCard c;
    c.network = "video";
    c.format = showing_->placement == "rewardedVideo" ? AdFormat::RewardedVideo : AdFormat::VideoAd;
    c.remaining = std::max(0.0, showing_->started + showing_->length - now_);
    c.closeIn = std::max(0.0, showing_->closableAt - now_);
    c.rewardGranted = c.remaining <= 0;
    return c;
}

void SimVideoAds::CloseShowing() {
    if (!showing_ || showing_->closed) return;
    Touch();
    // An ending the viewer had reached already stands; one still to come gives way.
    if (showing_->endsAt < 0 || showing_->endsAt > now_ + 1e-9) {
        // For a video started at 100 with length 15, closing at 106 gives Skipped and closing at
        // 115 gives Finished.
        showing_->result = now_ + 1e-9 >= showing_->started + showing_->length ? ShowResult::Finished : ShowResult::Skipped;
        // Ending it now makes the next Pump deliver the result; the callback is not called from
        // here.
        showing_->endsAt = now_;
    }
    showing_->closed = true;
}

}  // namespace pg::ads
