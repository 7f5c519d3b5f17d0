#pragma once
// A line through points with a width and colour ramp: data for the renderer.
#include <memory>
#include <vector>

#include "engine/render/Mesh.h"

namespace pg {

class LineRenderer : public Component {
    PG_COMPONENT(LineRenderer)
public:
    std::shared_ptr<Material> material;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 1};
    // Points in world space when set, else in the object's local space.
    bool useWorldSpace = true;
    bool loop = false;

    int PositionCount() const { return static_cast<int>(positions_.size()); }
    // Negative counts are refused with a log line; new points start at the origin.
    void SetPositionCount(int count);
    // An index off the line is refused with a log line.
    void SetPosition(int index, Vec3 position);
    Vec3 GetPosition(int index) const;
    void SetPositions(const std::vector<Vec3>& points) { positions_ = points; }
    const std::vector<Vec3>& Positions() const { return positions_; }
    // Width along the line, t from 0 (first point) to 1 (last).
    float WidthAt(float t) const;

private:
    std::vector<Vec3> positions_;
};

}  // namespace pg
