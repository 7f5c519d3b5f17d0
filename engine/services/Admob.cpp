/*
 * Simulates an advert network on a clock that moves forward with Pump. Loads and shows put timed
 * notices on timeline_; Pump takes the due ones in order, updates the advert's state and queues
 * them, and the worker runs the hooked handlers with the mutex released. Handles hold an id and a
 * reference to the network and forward their calls to it, so the network must outlive them. One
 * mutex guards the shared state, and one advert at most is on screen at a time.
 */
#include "engine/services/Admob.h"

#include <algorithm>

namespace pg::ads {

// ---------------- handles ----------------

AdHandle::AdHandle(SimAdmob& net, int id, AdFormat format, std::string unitId)
    : net_(net), id_(id), format_(format), unitId_(std::move(unitId)) {}
AdHandle::~AdHandle() = default;

void AdHandle::On(AdNotice notice, NoticeHandler handler) { net_.Hook(id_, notice, std::move(handler)); }
bool AdHandle::IsLoaded() const { return net_.Loaded(id_); }
bool AdHandle::IsDestroyed() const { return net_.Destroyed(id_); }

void InterstitialAd::LoadAd(const AdRequest&) { net_.Load(id_, unitId_); }
void InterstitialAd::Show() { net_.Show(id_); }
void InterstitialAd::Destroy() { net_.Destroy(id_); }

BannerView::BannerView(SimAdmob& net, int id, std::string unitId, BannerSize, BannerPosition position)
    : AdHandle(net, id, AdFormat::Banner, std::move(unitId)), position_(position) {}
void BannerView::LoadAd(const AdRequest&) { net_.Load(id_, unitId_); }
void BannerView::Destroy() { net_.Destroy(id_); }

// The shared object is made with an empty unit id, so each load brings its own.
void RewardBasedVideoAd::LoadAd(const AdRequest&, const std::string& unitId) { net_.Load(id_, unitId); }
void RewardBasedVideoAd::Show() { net_.Show(id_); }

// ---------------- network ----------------

SimAdmob::SimAdmob(AdBehaviour interstitial, AdBehaviour rewarded, AdBehaviour banner, unsigned seed) : rng_(seed) {
    behaviour_[AdFormat::Interstitial] = interstitial;
    behaviour_[AdFormat::RewardedVideo] = rewarded;
    behaviour_[AdFormat::Banner] = banner;
    for (auto& [f, b] : behaviour_) failuresLeft_[f] = b.loadFailures;
    int id = nextId_++;
    ads_[id].format = AdFormat::RewardedVideo;
    rewarded_ = std::make_unique<RewardBasedVideoAd>(*this, id, AdFormat::RewardedVideo, "");
    // Started last, because the worker reads the state set up above without waiting for the
    // constructor.
    worker_ = std::thread([this] { Worker(); });
}

// The flag is set under the mutex so the worker cannot miss it between its check and its wait, and
// the lock is released before the join because the worker needs it to leave. A running handler is
// finished first, while notices still queued are dropped. This must not run on the worker thread,
// which cannot join itself.
SimAdmob::~SimAdmob() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void SimAdmob::Initialize(const std::string&) {
    std::lock_guard lock(mutex_);
    initialized_ = true;
}

bool SimAdmob::IsInitialized() const {
    std::lock_guard lock(mutex_);
    return initialized_;
}

// The advert's state stays in ads_ under its id when the returned handle is dropped, so its
// handlers keep firing until Destroy is called.
std::shared_ptr<InterstitialAd> SimAdmob::CreateInterstitial(const std::string& unitId) {
    std::lock_guard lock(mutex_);
    int id = nextId_++;
    ads_[id].format = AdFormat::Interstitial;
    ads_[id].unitId = unitId;
    return std::make_shared<InterstitialAd>(*this, id, AdFormat::Interstitial, unitId);
}

std::shared_ptr<BannerView> SimAdmob::CreateBanner(const std::string& unitId, BannerSize size, BannerPosition position) {
    std::lock_guard lock(mutex_);
    int id = nextId_++;
    ads_[id].format = AdFormat::Banner;
    ads_[id].unitId = unitId;
    stats_.banners++;
    return std::make_shared<BannerView>(*this, id, unitId, size, position);
}

RewardBasedVideoAd& SimAdmob::RewardBasedVideo() { return *rewarded_; }

// Restarts the forced-failure count. Loads already under way keep the outcome chosen when they
// were asked for.
void SimAdmob::SetBehaviour(AdFormat format, AdBehaviour behaviour) {
    std::lock_guard lock(mutex_);
    behaviour_[format] = behaviour;
    failuresLeft_[format] = behaviour.loadFailures;
}

AdBehaviour SimAdmob::Behaviour(AdFormat format) const {
    std::lock_guard lock(mutex_);
    auto it = behaviour_.find(format);
    return it == behaviour_.end() ? AdBehaviour{} : it->second;
}

// Each notice has one handler per advert, so hooking again replaces the earlier one.
void SimAdmob::Hook(int adId, AdNotice notice, NoticeHandler handler) {
    std::lock_guard lock(mutex_);
    auto it = ads_.find(adId);
    if (it == ads_.end() || it->second.destroyed) return;
    it->second.handlers[notice] = std::move(handler);
}

bool SimAdmob::Loaded(int adId) const {
    std::lock_guard lock(mutex_);
    auto it = ads_.find(adId);
    return it != ads_.end() && it->second.loaded && !it->second.destroyed;
}

bool SimAdmob::Destroyed(int adId) const {
    std::lock_guard lock(mutex_);
    auto it = ads_.find(adId);
    // An id the network does not know counts as destroyed.
    return it == ads_.end() || it->second.destroyed;
}

// The clock is called with the mutex held, so it must not call back into this object.
void SimAdmob::SetClock(std::function<double()> clock) {
    std::lock_guard lock(mutex_);
    clock_ = std::move(clock);
}

void SimAdmob::Touch() {
    // Time does not run backwards. With the last pump at 10.0 and the clock at 10.4, a load with
    // latency 1.0 is due at 11.4 rather than 11.0.
    if (clock_) now_ = std::max(now_, clock_());
}

// Stamps the advert's current generation, so Load must raise the generation before calling this.
void SimAdmob::Schedule(int adId, AdNotice notice, double delay, AdArgs args) {
    timeline_.push_back({now_ + delay, seq_++, adId, ads_[adId].generation, 0, notice, std::move(args)});
}

void SimAdmob::ScheduleShow(AdNotice notice, double delay, AdArgs args) {
    // Show ids start at 1, so this entry cannot be mistaken for a load's notice, whose show is 0.
    timeline_.push_back({now_ + delay, seq_++, showing_->adId, 0, showing_->id, notice, std::move(args)});
}

namespace {
AdArgs RewardArgs() {
    AdArgs r;
    r.kind = "Reward";
    r.rewardType = "coins";
    r.rewardAmount = 1;
    return r;
}
}  // namespace

void SimAdmob::Load(int adId, const std::string& unitId) {
    std::lock_guard lock(mutex_);
    auto it = ads_.find(adId);
    if (it == ads_.end() || it->second.destroyed) return;
    Touch();
    AdState& s = it->second;
    s.unitId = unitId;
    s.generation++;  // a new load replaces one under way
    s.loaded = false;
    stats_.loads++;
    const AdBehaviour& b = behaviour_[s.format];
    // The outcome is settled now and reported after the latency. Forced failures are counted per
    // format, so adverts of one format share them, and a load that is later replaced has still
    // used one up.
    if (LoadFills(b, failuresLeft_[s.format], rng_)) {
        Schedule(adId, AdNotice::Loaded, b.loadLatency);
    } else {
        AdArgs a;
        a.kind = "AdFailedToLoadEventArgs";
        a.message = "No fill";
        Schedule(adId, AdNotice::FailedToLoad, b.loadLatency, a);
    }
}

// A call for an advert that is not loaded, or while another is on screen, is ignored without a
// notice. A show uses up the load, so the advert must be loaded again before its next show.
void SimAdmob::Show(int adId) {
    std::lock_guard lock(mutex_);
    auto it = ads_.find(adId);
    if (it == ads_.end() || it->second.destroyed || !it->second.loaded || showing_) return;
    Touch();
    AdState& s = it->second;
    s.loaded = false;
    stats_.shows++;
    const AdBehaviour& b = behaviour_[s.format];
    bool rewarded = s.format == AdFormat::RewardedVideo;
    // Started at 10 with a length of 5 and an early close of 2, a rewarded video can be closed at
    // 15 and an interstitial at 12.
    showing_ = ShowingAd{adId, s.format, nextShow_++, now_, b.watchSeconds,
                         now_ + (rewarded ? b.watchSeconds : b.closeEarlySeconds)};
    // Even with no delay the notice waits for the next Pump. Opened and Started fall due together,
    // and the order of these calls decides which goes first.
    ScheduleShow(AdNotice::Opened, 0);
    if (rewarded) ScheduleShow(AdNotice::Started, 0);
    if (interactive_) return;  // the player decides through the card
    switch (b.viewer) {
        case ViewerBehaviour::WatchToEnd:
            // The reward must be scheduled before the close: both are due at the same moment, and
            // the close ends the show, after which its remaining notices are skipped.
            if (rewarded) ScheduleShow(AdNotice::Rewarded, b.watchSeconds, RewardArgs());
            ScheduleShow(AdNotice::Closed, b.watchSeconds);
            break;
        case ViewerBehaviour::CloseEarly:
            ScheduleShow(AdNotice::Closed, b.closeEarlySeconds);
            break;
        case ViewerBehaviour::LeaveApp:
            ScheduleShow(AdNotice::LeftApplication, b.closeEarlySeconds);
            // A rewarded video still reports its close when the player comes back.
            if (rewarded) ScheduleShow(AdNotice::Closed, b.closeEarlySeconds);
            break;
    }
}

// Raising the generation makes a load notice still on the timeline stale.
void SimAdmob::Destroy(int adId) {
    std::lock_guard lock(mutex_);
    auto it = ads_.find(adId);
    if (it == ads_.end() || it->second.destroyed) return;
    it->second.destroyed = true;
    it->second.loaded = false;
    it->second.generation++;
    it->second.handlers.clear();
    stats_.destroyed++;
    // An advert on screen stays there until it is closed; its notices go nowhere.
}

void SimAdmob::Pump(double now) {
    std::unique_lock lock(mutex_);
    now_ = std::max(now_, now);
    // In interactive mode Show schedules no ending, so the reward is created here once the full
    // length has played.
    if (showing_ && interactive_ && showing_->format == AdFormat::RewardedVideo && !showing_->rewardSent && !showing_->closing &&
        now_ >= showing_->started + showing_->length) {
        // Due at once, so delivered (and marked sent) below.
        ScheduleShow(AdNotice::Rewarded, 0, RewardArgs());
    }
    std::vector<Scheduled> due;
    std::erase_if(timeline_, [&](Scheduled& s) {
        // The small tolerance absorbs rounding in sums of seconds: 0.1 + 0.2 comes out slightly
        // above 0.3 but is still due at 0.3.
        if (s.due > now_ + 1e-9) return false;
        due.push_back(std::move(s));
        return true;
    });
    // std::sort does not keep equal elements in order, so the sequence number settles ties in the
    // order of scheduling.
    std::sort(due.begin(), due.end(), [](const Scheduled& a, const Scheduled& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    bool any = false;
    for (Scheduled& s : due) {
        auto it = ads_.find(s.adId);
        if (it == ads_.end()) continue;
        AdState& st = it->second;
        if (s.show) {
            // Notices of a show that has already ended are dropped, such as a second close.
            if (!showing_ || showing_->id != s.show) continue;
            if (s.notice == AdNotice::Rewarded) showing_->rewardSent = true;
            bool ends = s.notice == AdNotice::Closed ||
                        (s.notice == AdNotice::LeftApplication && st.format != AdFormat::RewardedVideo);
            // The show ends before the handler runs, so a close handler can show another loaded
            // advert at once.
            if (ends) showing_.reset();
        } else {
            if (st.generation != s.generation) continue;
            // Set before the notice is queued, so IsLoaded is already true inside the Loaded
            // handler.
            if (s.notice == AdNotice::Loaded) st.loaded = true;
        }
        // Checked after the state changes above, so an advert destroyed while on screen still
        // frees the screen when it closes.
        if (st.destroyed) continue;
        queue_.push_back({s.adId, s.notice, std::move(s.args)});
        any = true;
    }
    if (!any) return;
    wake_.notify_one();
    // The wait releases the mutex, so handlers can call Load or Show meanwhile. A handler must not
    // make a Pump that waits here: its own delivery still counts as in flight, so the wait would
    // not end until shutdown.
    if (waitForDelivery_) idle_.wait(lock, [&] { return (queue_.empty() && inFlight_ == 0) || stop_; });
}

void SimAdmob::SetWaitForDelivery(bool wait) {
    std::lock_guard lock(mutex_);
    waitForDelivery_ = wait;
}

// Covers notices already queued, not those still on the timeline. Calling it from a handler would
// wait on that handler itself.
void SimAdmob::WaitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return (queue_.empty() && inFlight_ == 0) || stop_; });
}

void SimAdmob::SetInteractive(bool interactive) {
    std::lock_guard lock(mutex_);
    interactive_ = interactive;
}

std::optional<AdCard> SimAdmob::Showing() const {
    std::lock_guard lock(mutex_);
    // The card goes away as soon as it is closed, but showing_ stays set until a later Pump
    // handles the close notice, and until then Show refuses other adverts.
    if (!showing_ || showing_->closing) return std::nullopt;
    AdCard c;
    c.network = "admob";
    c.format = showing_->format;
    c.remaining = std::max(0.0, showing_->started + showing_->length - now_);
    c.closeIn = std::max(0.0, showing_->closableAt - now_);
    c.rewardGranted = showing_->rewardSent;
    return c;
}

void SimAdmob::CloseShowing() {
    std::lock_guard lock(mutex_);
    if (!showing_ || showing_->closing) return;
    Touch();
    showing_->closing = true;
    // The viewer's own ending, if it was still to come, gives way to the player's close.
    const uint64_t show = showing_->id;
    bool rewardDue = false;
    std::erase_if(timeline_, [&](const Scheduled& s) {
        if (s.show != show) return false;
        // Whatever fell due before the close stays on the timeline, and a reward among it is noted
        // so that a second one is not added.
        if (s.due <= now_ + 1e-9) {
            rewardDue |= s.notice == AdNotice::Rewarded;
            return false;
        }
        return true;
    });
    // The player can close right at the end, before a Pump has added the reward. For a video of
    // length 5 started at 10, closing at 15.0 earns it and closing at 14.9 does not.
    bool watched = now_ + 1e-9 >= showing_->started + showing_->length;
    if (showing_->format == AdFormat::RewardedVideo && watched && !showing_->rewardSent && !rewardDue)
        ScheduleShow(AdNotice::Rewarded, 0, RewardArgs());
    // Comes after the reward so that the reward is handled while the show still exists.
    ScheduleShow(AdNotice::Closed, 0);
}

SimAdmob::Stats SimAdmob::Counters() const {
    std::lock_guard lock(mutex_);
    return stats_;
}

// Goes round the timeline and the queue and leaves showing_ alone, so a Closed fired here does not
// take an advert off the screen. The handler is copied under the lock and called outside it, so it
// may call back into the network.
void SimAdmob::FireFromThisThread(int adId, AdNotice notice, const AdArgs& args) {
    NoticeHandler h;
    {
        std::lock_guard lock(mutex_);
        auto it = ads_.find(adId);
        if (it == ads_.end() || it->second.destroyed) return;
        if (notice == AdNotice::Loaded) it->second.loaded = true;
        auto hit = it->second.handlers.find(notice);
        if (hit != it->second.handlers.end()) h = hit->second;
    }
    if (h) h(args);
}

void SimAdmob::Worker() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        if (stop_) break;
        Delivery d = std::move(queue_.front());
        queue_.pop_front();
        // The handler is looked up at delivery time, so one hooked after the notice was queued
        // still gets it.
        NoticeHandler h;
        auto it = ads_.find(d.adId);
        if (it != ads_.end() && !it->second.destroyed) {
            auto hit = it->second.handlers.find(d.notice);
            if (hit != it->second.handlers.end()) h = hit->second;
        }
        // Counted before unlocking: the queue may already be empty, and without the count a waiter
        // would take a running handler for a finished one.
        ++inFlight_;
        lock.unlock();
        if (h) h(d.args);
        // Frees the copied handler and its captures while the mutex is still released, so a
        // captured object whose destructor calls the network does not deadlock.
        h = nullptr;
        lock.lock();
        --inFlight_;
        if (queue_.empty() && inFlight_ == 0) idle_.notify_all();
    }
    // Wakes anyone still waiting for delivery, since queued notices are no longer handled after a
    // stop.
    idle_.notify_all();
}

}  // namespace pg::ads
