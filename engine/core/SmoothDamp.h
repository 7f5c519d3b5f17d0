#pragma once
// Critically damped approach of a value to a target within a smoothing time: the camera moves
// without overshoot, keeping its velocity between frames in the caller's variable.
#include <cmath>
#include <limits>

#include "engine/core/Math.h"

namespace pg {

// `smoothTime` is roughly the time to reach the target; `maxSpeed` limits the approach (no limit
// by default). A non-positive delta leaves everything unchanged.
inline float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                        float maxSpeed = std::numeric_limits<float>::infinity()) {
    if (!(deltaTime > 0)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // Padé approximation of exp(-x), exact enough for any frame time a game sees.
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float original = target;
    float maxChange = maxSpeed * smoothTime;
    change = std::clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // Never past the target.
    if ((original - current > 0) == (out > original)) {
        out = original;
        velocity = (out - original) / deltaTime;
    }
    return out;
}

// The same for angles in degrees, along the shorter way round.
inline float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                             float maxSpeed = std::numeric_limits<float>::infinity()) {
    target = current + mathf::DeltaAngle(current, target);
    return SmoothDamp(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

inline Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime,
                       float maxSpeed = std::numeric_limits<float>::infinity()) {
    return {SmoothDamp(current.x, target.x, velocity.x, smoothTime, deltaTime, maxSpeed),
            SmoothDamp(current.y, target.y, velocity.y, smoothTime, deltaTime, maxSpeed),
            SmoothDamp(current.z, target.z, velocity.z, smoothTime, deltaTime, maxSpeed)};
}

}  // namespace pg
