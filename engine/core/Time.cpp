/*
 * Serves the clock values and time scale from the current engine's own Time state, so these static
 * calls need an engine.
 */
#include "engine/core/Time.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace pg {

Time::State& Time::S() { return Engine::Get().time_; }

float Time::DeltaTime() { return S().inPhysics ? kFixedDelta : S().delta; }
float Time::UnscaledDeltaTime() { return S().unscaledDelta; }
double Time::Now() { return S().now; }
double Time::RealtimeSinceStartup() { return S().real; }
long Time::FrameCount() { return S().frame; }
float Time::TimeScale() { return S().scale; }
bool Time::InPhysicsStep() { return S().inPhysics; }

void Time::SetTimeScale(float scale) {
    // NaN compares false with everything, so only the finite test catches it; zero is accepted.
    if (!std::isfinite(scale) || scale < 0) {
        Log::Warn("time scale " + std::to_string(scale) + " refused");
        return;
    }
    S().scale = scale;
}

}  // namespace pg
