#pragma once
// An AdMob-style advert network: interstitials, one shared rewarded video and banners.
//
// Notices arrive on the network's own worker thread, as a real network's do: whoever hooks them
// must hand them to the frame loop before touching game state.
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/AdTypes.h"

namespace pg::ads {

using NoticeHandler = std::function<void(const AdArgs&)>;

class SimAdmob;

enum class BannerSize { Standard };
enum class BannerPosition { Bottom, BottomLeft, Top };

// One advert object of the network. Handlers may be hooked from any thread; they run on the
// network's worker thread.
class AdHandle {
public:
    AdHandle(SimAdmob& net, int id, AdFormat format, std::string unitId);
    virtual ~AdHandle();
    AdHandle(const AdHandle&) = delete;
    AdHandle& operator=(const AdHandle&) = delete;

    int Id() const { return id_; }
    AdFormat Format() const { return format_; }
    void On(AdNotice notice, NoticeHandler handler);
    bool IsLoaded() const;
    bool IsDestroyed() const;

protected:
    friend class SimAdmob;
    SimAdmob& net_;
    const int id_;
    const AdFormat format_;
    const std::string unitId_;
};

class InterstitialAd : public AdHandle {
public:
    using AdHandle::AdHandle;
    void LoadAd(const AdRequest& request);
    void Show();
    // Drops whatever it has loaded or is loading; it sends no notice after this.
    void Destroy();
};

class BannerView : public AdHandle {
public:
    BannerView(SimAdmob& net, int id, std::string unitId, BannerSize size, BannerPosition position);
    void LoadAd(const AdRequest& request);
    void Destroy();
    BannerPosition Position() const { return position_; }

private:
    BannerPosition position_;
};

// The network's single rewarded-video object.
class RewardBasedVideoAd : public AdHandle {
public:
    using AdHandle::AdHandle;
    void LoadAd(const AdRequest& request, const std::string& unitId);
    void Show();
};

// The card a shown advert puts over the game. An interstitial can be closed `closeEarlySeconds`
// after it opened, a rewarded video once it has played to its end.
struct AdCard {
    std::string network;  // "admob" or "video"; never shown to the player
    AdFormat format = AdFormat::Interstitial;
    double remaining = 0;  // seconds of the advert left
    double closeIn = 0;    // seconds until it can be closed
    bool rewardGranted = false;
    bool Closable() const { return closeIn <= 0; }
};

class SimAdmob {
public:
    SimAdmob(AdBehaviour interstitial, AdBehaviour rewarded, AdBehaviour banner, unsigned seed);
    ~SimAdmob();
    SimAdmob(const SimAdmob&) = delete;
    SimAdmob& operator=(const SimAdmob&) = delete;

    void Initialize(const std::string& appId);
    bool IsInitialized() const;

    std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId);
    std::shared_ptr<BannerView> CreateBanner(const std::string& unitId, BannerSize size, BannerPosition position);
    RewardBasedVideoAd& RewardBasedVideo();

    // Behaviour of each format; tests set it exactly.
    void SetBehaviour(AdFormat format, AdBehaviour behaviour);
    AdBehaviour Behaviour(AdFormat format) const;

    // Advances the network to real time `now`: due notices go to the worker thread.
    // With `waitForDelivery`, returns once the worker has delivered them.
    void Pump(double now);
    void SetWaitForDelivery(bool wait);
    // Blocks until every notice handed to the worker has been delivered.
    void WaitIdle();
    // In a window the viewer is the player: the card counts down and waits for Close.
    void SetInteractive(bool interactive);
    // The clock that stamps loads and shows (read on the thread that loads or shows); without
    // one they are stamped with the last pumped time.
    void SetClock(std::function<double()> clock);
    // The advert on screen; none once the player has closed it.
    std::optional<AdCard> Showing() const;
    // The player closes the card (a rewarded video before its end: no reward). Whatever the
    // simulated viewer would have done next is dropped.
    void CloseShowing();

    // Counters for tests and the dump.
    struct Stats {
        int loads = 0, shows = 0, destroyed = 0, banners = 0;
    };
    Stats Counters() const;
    // Fires a notice of an advert on the calling thread at once, as a network may from any thread.
    void FireFromThisThread(int adId, AdNotice notice, const AdArgs& args = {});

private:
    friend class AdHandle;
    friend class InterstitialAd;
    friend class BannerView;
    friend class RewardBasedVideoAd;

    struct AdState {
        AdFormat format = AdFormat::Interstitial;
        std::string unitId;
        bool loaded = false;
        bool destroyed = false;
        unsigned generation = 0;  // bumped by every load and destroy; older load notices are dropped
        std::map<AdNotice, NoticeHandler> handlers;
    };
    // A load's notice belongs to its load (generation); a show's to its show (show id), so a
    // load asked for while the advert is on screen cannot drop that show's reward or close.
    struct Scheduled {
        double due;
        uint64_t seq;
        int adId;
        unsigned generation;
        uint64_t show;  // 0: a load's notice
        AdNotice notice;
        AdArgs args;
    };
    struct Delivery {
        int adId;
        AdNotice notice;
        AdArgs args;
    };
    struct ShowingAd {
        int adId;
        AdFormat format;
        uint64_t id;
        double started;
        double length;
        double closableAt;
        bool rewardSent = false;
        bool closing = false;  // the player closed it; the close notice is on its way
    };

    void Hook(int adId, AdNotice notice, NoticeHandler handler);
    bool Loaded(int adId) const;
    bool Destroyed(int adId) const;
    void Load(int adId, const std::string& unitId);
    void Show(int adId);
    void Destroy(int adId);
    void Schedule(int adId, AdNotice notice, double delay, AdArgs args = {});  // mutex held
    void ScheduleShow(AdNotice notice, double delay, AdArgs args = {});        // mutex held, showing_ set
    void Enqueue(Delivery d);  // mutex held
    void Worker();
    void Touch();  // mutex held: brings now_ up to the clock

    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::map<int, AdState> ads_;
    std::vector<Scheduled> timeline_;
    std::deque<Delivery> queue_;
    int inFlight_ = 0;
    bool stop_ = false;
    bool waitForDelivery_ = true;
    bool interactive_ = false;
    bool initialized_ = false;
    double now_ = 0;
    std::function<double()> clock_;
    uint64_t seq_ = 0;
    uint64_t nextShow_ = 1;
    int nextId_ = 1;
    std::map<AdFormat, AdBehaviour> behaviour_;
    std::map<AdFormat, int> failuresLeft_;
    std::mt19937 rng_;
    std::optional<ShowingAd> showing_;
    Stats stats_;
    std::unique_ptr<RewardBasedVideoAd> rewarded_;
    std::thread worker_;
};

}  // namespace pg::ads
