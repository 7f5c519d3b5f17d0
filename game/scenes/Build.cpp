/*
 * Point makes a child with its local pose, and Box builds on Point, adding a mesh and, on request,
 * a collider.
 */
#include "game/scenes/Build.h"

#include "engine/physics/Colliders.h"

namespace pg {

SceneObject* Point(Scene& scene, SceneObject* parent, const std::string& name, Vec3 localPos, Vec3 localEuler) {
    SceneObject* o = scene.Create(name, parent);
    o->transform.SetLocalPosition(localPos);
    o->transform.SetLocalEulerAngles(localEuler);
    return o;
}

SceneObject* Box(Scene& scene, SceneObject* parent, const std::string& name, Vec3 localPos, Vec3 size, Color color,
                 bool solid) {
    // No angles are passed, so a box starts unturned; callers that need another pose set it on the
    // returned object.
    SceneObject* o = Point(scene, parent, name, localPos);
    o->AddComponent<MeshRenderer>(Mesh::Box(size), MakeMaterial(name, color));
    if (solid) o->AddComponent<BoxCollider>()->SetSize(size);
    return o;
}

}  // namespace pg
