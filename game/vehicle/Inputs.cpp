#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "game/vehicle/CarController.h"

namespace pg {

namespace {
// A device that reports NaN must not steer the truck into NaN forces.
float Finite(float v, const char* what) {
    if (std::isfinite(v)) return v;
    static bool reported = false;
    if (!reported) {
        Log::Warn(std::string("vehicle input: non-finite ") + what + " read as 0");
        reported = true;
    }
    return 0.0f;
}
}  // namespace

// Reads only the record: the driving controls (GameController) fill it, steering source included.
void Inputs::Main(CarController& c) {
    xAxis = std::clamp(Finite(xAxis, "steering"), -1.0f, 1.0f);
    yAxis = std::clamp(Finite(yAxis, "throttle"), -1.0f, 1.0f);
    direction = yAxis > 0 ? 1.0f : (yAxis < 0 ? -1.0f : 0.0f);

    if (BreakPress) {
        c.brake = true;
        c.brakeTorque = c.maxBrakeTorque;
    } else {
        c.brake = false;
        c.brakeTorque = 0;
    }
}

}  // namespace pg
