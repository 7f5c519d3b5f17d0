#pragma once
// The engine maker's video-ad network: placements that become ready, and shows that end with
// a result. Everything, results included, happens in the frame loop.
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/services/AdTypes.h"
#include "engine/services/Admob.h"

namespace pg::ads {

enum class ShowResult { Failed, Skipped, Finished };
const char* ShowResultName(ShowResult r);  // "Failed", "Skipped", "Finished"

struct ShowOptions {
    std::function<void(ShowResult)> resultCallback;
};

class SimVideoAds {
public:
    // `placements` are the placements the network serves; `defaultPlacement` is what is-ready
    // without a name asks about.
    SimVideoAds(AdBehaviour behaviour, bool supported, std::string defaultPlacement,
                std::vector<std::string> placements, unsigned seed);

    bool IsSupported() const { return supported_; }
    void Initialize(const std::string& gameId, bool testMode);
    bool IsInitialized() const { return initialized_; }
    bool TestMode() const { return testMode_; }

    bool IsReady() const;
    bool IsReady(const std::string& placement) const;
    // Shows the placement; a placement that is not ready ends at once (next pump) as Failed.
    void Show(const std::string& placement);
    void Show(const std::string& placement, ShowOptions options);

    void SetBehaviour(AdBehaviour behaviour);
    AdBehaviour Behaviour() const { return behaviour_; }
    // Tests set a placement's readiness directly; it then stays so until shown.
    void SetReady(const std::string& placement, bool ready);

    // Advances to real time `now`: loads finish, shows end and their results are delivered.
    void Pump(double now);
    void SetInteractive(bool interactive) { interactive_ = interactive; }
    void SetClock(std::function<double()> clock) { clock_ = std::move(clock); }
    // The video on screen; none once the player has closed it.
    std::optional<AdCard> Showing() const;
    // The player closes it: finished when it has played to its end, else skipped.
    void CloseShowing();

    int Shows() const { return shows_; }
    const std::string& LastShownPlacement() const { return lastShown_; }

private:
    struct Placement {
        bool ready = false;
        bool loading = false;
        double loadDue = 0;
    };
    struct ShowingVideo {
        std::string placement;
        double started = 0, length = 0;
        double closableAt = 0;
        ShowResult result = ShowResult::Finished;
        double endsAt = 0;  // < 0: waits for the player
        bool closed = false;
        ShowOptions options;
    };
    void StartLoad(Placement& p);
    void Touch();

    AdBehaviour behaviour_;
    bool supported_;
    std::string default_;
    std::map<std::string, Placement> placements_;
    bool initialized_ = false;
    bool testMode_ = false;
    bool interactive_ = false;
    double now_ = 0;
    std::function<double()> clock_;
    int failuresLeft_ = 0;
    int shows_ = 0;
    std::string lastShown_;
    std::mt19937 rng_;
    std::optional<ShowingVideo> showing_;
    std::vector<std::pair<ShowOptions, ShowResult>> pendingResults_;
};

}  // namespace pg::ads
