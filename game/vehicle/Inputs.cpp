#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "game/vehicle/CarController.h"
#include "game/vehicle/SteeringWheelScript.h"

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

void Inputs::Main(CarController& c) {
    if (!Application::IsMobilePlatform()) xAxis = Input::GetAxis("Horizontal");
    if (Constants::isSteeringWheel)
        xAxis = SteeringWheelScript::GetClampedValue();
    else if (Constants::isSteertilt)
        xAxis = Input::Acceleration().x;

    xAxis = std::clamp(Finite(xAxis, "steering"), -1.0f, 1.0f);
    yAxis = std::clamp(Finite(yAxis, "throttle"), -1.0f, 1.0f);
    direction = yAxis > 0 ? 1.0f : (yAxis < 0 ? -1.0f : 0.0f);

    if (Input::GetKey(Key::Q)) c.awd = !c.awd;
    if (Input::GetKey(Key::E)) c.abs = !c.abs;

    if (BreakPress) {
        c.brake = true;
        c.brakeTorque = c.maxBrakeTorque;
    } else {
        c.brake = false;
        c.brakeTorque = 0;
    }
}

}  // namespace pg
