/*
 * Stores a line's points and answers width queries; the count has to be set before single points
 * can be written, since writing one never lengthens the line.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/Log.h"

namespace pg {

void LineRenderer::SetPositionCount(int count) {
    if (count < 0) {
        Log::Warn("line renderer: position count " + std::to_string(count) + " refused");
        return;
    }
    // Surviving points keep their values: going from 5 to 3 drops the last two.
    positions_.resize(static_cast<size_t>(count));
}

void LineRenderer::SetPosition(int index, Vec3 position) {
    if (index < 0 || index >= PositionCount()) {
        Log::Warn("line renderer: no point " + std::to_string(index) + " on a line of " +
                  std::to_string(PositionCount()));
        return;
    }
    if (!position.IsFinite()) {
        Log::Warn("line renderer: non-finite point refused");
        return;
    }
    positions_[static_cast<size_t>(index)] = position;
}

Vec3 LineRenderer::GetPosition(int index) const {
    // Unlike the setter, an index off the line gives a default point without logging.
    if (index < 0 || index >= PositionCount()) return {};
    return positions_[static_cast<size_t>(index)];
}

float LineRenderer::WidthAt(float t) const { return mathf::Lerp(startWidth, endWidth, t); }

}  // namespace pg
