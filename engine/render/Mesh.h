#pragma once
// Generated meshes and materials: every visible part of the game is built from these.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

namespace pg {

struct Mesh {
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> indices;
    // Bumped whenever the geometry changes, so a renderer knows to upload it again.
    uint64_t version = 1;

    static std::shared_ptr<Mesh> Box(Vec3 size);
    // A cylinder along the local axis (0 x, 1 y, 2 z), centred on the origin.
    static std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments = 16, int axis = 1);
    // A flat grid in x-z, centred on the origin, facing up.
    static std::shared_ptr<Mesh> Plane(float sizeX, float sizeZ, int cellsX = 1, int cellsZ = 1);
    // A right wedge: full height at -z, zero height at +z.
    static std::shared_ptr<Mesh> Wedge(Vec3 size);
    static std::shared_ptr<Mesh> Sphere(float radius, int segments = 12);
};

struct Material {
    std::string name;
    Color color;
    // A generated texture by name ("checker", "noise", "tracks"...); empty for a plain colour.
    std::string texture;
    Vec2 mainTextureScale{1, 1};

    Vec2 MainTextureOffset() const { return GetTextureOffset("_MainTex"); }
    void SetMainTextureOffset(Vec2 o) { SetTextureOffset("_MainTex", o); }
    Vec2 GetTextureOffset(const std::string& property) const;
    void SetTextureOffset(const std::string& property, Vec2 offset);

private:
    std::map<std::string, Vec2> offsets_;
};

class MeshRenderer : public Component {
    PG_COMPONENT(MeshRenderer)
public:
    MeshRenderer() = default;
    MeshRenderer(std::shared_ptr<Mesh> m, std::shared_ptr<Material> mat) : mesh(std::move(m)), material(std::move(mat)) {}
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
};

// A material of one colour.
std::shared_ptr<Material> MakeMaterial(const std::string& name, Color color, const std::string& texture = "");

}  // namespace pg
