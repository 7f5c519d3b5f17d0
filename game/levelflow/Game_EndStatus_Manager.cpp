/*
 * Settles a level's outcome once: whichever of the complete and fail events arrives first sets
 * isdone and stops time, and later ones are ignored. Completion also updates the stored progress
 * and cash, and RateUsDialogeCheck may raise a further event.
 */
#include "game/levelflow/Game_EndStatus_Manager.h"

#include <climits>

#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "game/levelflow/EventManager.h"

namespace pg {

namespace {
// Stored progress never wraps round into negative numbers.
int SaturatingAdd(int a, int b) {
    // Summed as long long so the addition itself cannot overflow: INT_MAX plus 1 comes back as
    // INT_MAX.
    long long s = static_cast<long long>(a) + b;
    return s > INT_MAX ? INT_MAX : (s < INT_MIN ? INT_MIN : static_cast<int>(s));
}
}  // namespace

void Game_EndStatus_Manager::OnEnable() {
    EventManager::GameCompleteEvent.Subscribe(Event<>::Handler::Of<&Game_EndStatus_Manager::LevelComplete>(this));
    EventManager::GameFailEvent.Subscribe(Event<>::Handler::Of<&Game_EndStatus_Manager::LevelFail>(this));
}

void Game_EndStatus_Manager::OnDisable() {
    EventManager::GameCompleteEvent.Unsubscribe(Event<>::Handler::Of<&Game_EndStatus_Manager::LevelComplete>(this));
    EventManager::GameFailEvent.Unsubscribe(Event<>::Handler::Of<&Game_EndStatus_Manager::LevelFail>(this));
}

void Game_EndStatus_Manager::OnStart() {
    if (!Prefs::HasKey("rateuscount")) Prefs::SetInt("rateuscount", 0);
}

void Game_EndStatus_Manager::LevelComplete() {
    if (isdone) return;
    isdone = true;
    Time::SetTimeScale(0.0f);
    int unlocked = Prefs::GetInt("unlocklevelno");
    int level = Prefs::GetInt("levelno");
    // Compared before levelno moves on. Finishing level 3 with 3 unlocked stores 4 for both;
    // replaying level 2 with 5 unlocked stores levelno 3 and leaves the 5.
    if (unlocked == level) Prefs::SetInt("unlocklevelno", SaturatingAdd(level, 1));
    Prefs::SetInt("levelno", SaturatingAdd(level, 1));
    Prefs::SetInt("cash", SaturatingAdd(Prefs::GetInt("cash"), kLevelReward));
    RateUsDialogeCheck();
}

void Game_EndStatus_Manager::RateUsDialogeCheck() {
    // Asks on every second completion: 0 becomes 1, then 1 becomes 2, which is reset to 0 and
    // raises. A stored -1 turns the count off.
    int count = Prefs::GetInt("rateuscount");
    if (count == -1) return;
    Prefs::SetInt("rateuscount", SaturatingAdd(count, 1));
    if (Prefs::GetInt("rateuscount") == 2) {
        Prefs::SetInt("rateuscount", 0);
        EventManager::RateUSEvent.Raise();
    }
}

void Game_EndStatus_Manager::LevelFail() {
    if (isdone) return;
    isdone = true;
    Time::SetTimeScale(0.0f);
}

}  // namespace pg
