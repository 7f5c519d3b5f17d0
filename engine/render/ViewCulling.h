#pragma once
// What a frame can leave out: boxes wholly outside the view, and the point lights that cannot
// reach a box. Plain maths, shared by the renderer's passes and read by tests.
#include "engine/render/Matrix.h"
#include "engine/render/SceneView.h"

namespace pg {

struct Box {
    Vec3 min, max;
};

// True when the box, in the space `mvp` takes to clip space, lies wholly outside one plane of
// the view volume.
bool OutsideView(const Mat4& mvp, const Box& box);

// The world box around a box local to `model`.
Box WorldBox(const Mat4& model, const Box& local);

// The box around the points.
Box BoxAround(const std::vector<Vec3>& points);

// True when the light's range reaches some point of the box.
bool LightReaches(const PointLightView& light, const Box& world);

// The point lights a shader is compiled for, given how many reach what it draws: a few counts
// only (0, 2, 4, 8), the rest padded with lights that add nothing. Each compiled count holds a
// megabyte or two in the software renderer.
int LightSlots(int reaching);

// The nearest distance from `p` to the box (0 inside it).
float DistanceTo(const Box& box, Vec3 p);

}  // namespace pg
