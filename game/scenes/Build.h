#pragma once
// Small helpers for assembling scene objects from generated parts.
#include <string>

#include "engine/core/Scene.h"
#include "engine/render/Mesh.h"

namespace pg {

namespace colors {
constexpr Color kDumperYellow{0.95f, 0.72f, 0.10f};
constexpr Color kExcavatorOrange{0.93f, 0.45f, 0.08f};
constexpr Color kDarkGrey{0.18f, 0.18f, 0.2f};
constexpr Color kGround{0.45f, 0.38f, 0.26f};
constexpr Color kMarker{0.1f, 0.8f, 0.2f};        // goals
constexpr Color kMachineMarker{0.95f, 0.15f, 0.1f};  // the machine's own place on the maps
constexpr Color kGoalBeam{1.0f, 0.85f, 0.2f};
}  // namespace colors

// An empty object at a local position.
SceneObject* Point(Scene& scene, SceneObject* parent, const std::string& name, Vec3 localPos, Vec3 localEuler = {});
// A visible box; with `solid` it also gets a box collider of the same size.
SceneObject* Box(Scene& scene, SceneObject* parent, const std::string& name, Vec3 localPos, Vec3 size, Color color,
                 bool solid = true);

}  // namespace pg
