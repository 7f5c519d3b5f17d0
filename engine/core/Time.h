#pragma once
// Game time, real time and the time scale. The engine advances it; game code reads it.

namespace pg {

class Time {
public:
    static constexpr float kFixedDelta = 0.02f;
    static constexpr float kMaxDelta = 1.0f / 3.0f;

    // Scaled delta of this frame; inside a physics step, the fixed step.
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float FixedDeltaTime() { return kFixedDelta; }
    // Game time since start-up (stands still at time scale 0).
    static double Now();
    static double RealtimeSinceStartup();
    static long FrameCount();
    static float TimeScale();
    // Negative or non-finite scales are refused with a log line.
    static void SetTimeScale(float scale);
    static bool InPhysicsStep();

private:
    friend class Engine;
    struct State {
        float delta = 0, unscaledDelta = 0;
        double now = 0, real = 0;
        long frame = 0;
        float scale = 1;
        bool inPhysics = false;
    };
    static State& S();
};

}  // namespace pg
