#pragma once
// Answers the end of a level: pause, unlock, advance, reward and the rate-us count.
#include "engine/core/SceneObject.h"

namespace pg {

class Game_EndStatus_Manager : public Behaviour {
    PG_COMPONENT(Game_EndStatus_Manager)
public:
    static constexpr int kLevelReward = 2500;

    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

    void LevelComplete();
    void LevelFail();
    void RateUsDialogeCheck();

    bool IsDone() const { return isdone; }

private:
    bool isdone = false;
};

}  // namespace pg
