#pragma once
// Analytics start-up: reports the start of play once per process and its end when the
// application ends; and a screen tracker that nothing in the game calls yet.
#include <string>

#include "engine/core/SceneObject.h"

namespace pg {

class TalkingDataScript : public Behaviour {
    PG_COMPONENT(TalkingDataScript)
public:
    static Ref<TalkingDataScript> Instance;

    // The product key at the analytics service; set on the scene object.
    std::string productId;
    bool canDestory = false;

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    static void ResetStatics() { Instance = nullptr; }
};

// The screen tracker the initializer forwards to.
class GoogleAnalyticsV4 : public Behaviour {
    PG_COMPONENT(GoogleAnalyticsV4)
public:
    void LogScreen(const std::string& title);
};

class GoogleAnalyticsInitializer : public Behaviour {
    PG_COMPONENT(GoogleAnalyticsInitializer)
public:
    static Ref<GoogleAnalyticsInitializer> instance;
    Ref<GoogleAnalyticsV4> googleAnalytics;

    static void DeclareOperations(Operations<GoogleAnalyticsInitializer>& ops);
    void OnStart() override;
    void LogScreen(std::string title);
};

}  // namespace pg
