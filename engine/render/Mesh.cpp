/*
 * Builds box, cylinder, plane, wedge and sphere geometry, and holds the per-property texture
 * offsets of materials. The flat-faced shapes go through two helpers that append a face with its
 * own vertices, so neighbouring faces share positions but not normals. Plane and sphere instead
 * lay out a vertex grid and index into it. Positions, normals and UVs are appended in step,
 * because one index selects from all three.
 */
#include "engine/render/Mesh.h"

#include <cmath>

namespace pg {
namespace {
// Splits the face along its a-c diagonal. The caller supplies the normal, and nothing checks it
// against the corner order.
void Quad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
    // Taken before the corners are pushed, so the indices count from this face's first vertex: the
    // second quad of a box starts at 4.
    uint32_t base = static_cast<uint32_t>(m.positions.size());
    for (Vec3 p : {a, b, c, d}) {
        m.positions.push_back(p);
        m.normals.push_back(n);
    }
    m.uvs.insert(m.uvs.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}
void Tri(Mesh& m, Vec3 a, Vec3 b, Vec3 c) {
    // The normal follows from the corner order, so swapping b and c flips it.
    Vec3 n = Cross(b - a, c - a).Normalized();
    uint32_t base = static_cast<uint32_t>(m.positions.size());
    for (Vec3 p : {a, b, c}) {
        m.positions.push_back(p);
        m.normals.push_back(n);
    }
    m.uvs.insert(m.uvs.end(), {{0, 0}, {1, 0}, {0.5f, 1}});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
}
}  // namespace

// Faces wind clockwise seen from outside (left-handed convention).
std::shared_ptr<Mesh> Mesh::Box(Vec3 s) {
    auto m = std::make_shared<Mesh>();
    m->name = "box";
    float x = s.x / 2, y = s.y / 2, z = s.z / 2;
    Quad(*m, {-x, -y, z}, {-x, y, z}, {x, y, z}, {x, -y, z}, {0, 0, 1});
    Quad(*m, {x, -y, -z}, {x, y, -z}, {-x, y, -z}, {-x, -y, -z}, {0, 0, -1});
    Quad(*m, {x, -y, z}, {x, y, z}, {x, y, -z}, {x, -y, -z}, {1, 0, 0});
    Quad(*m, {-x, -y, -z}, {-x, y, -z}, {-x, y, z}, {-x, -y, z}, {-1, 0, 0});
    Quad(*m, {-x, y, -z}, {x, y, -z}, {x, y, z}, {-x, y, z}, {0, 1, 0});
    Quad(*m, {-x, -y, z}, {x, -y, z}, {x, -y, -z}, {-x, -y, -z}, {0, -1, 0});
    return m;
}

// Each segment adds one side quad and two cap triangles, 10 vertices in all, so 16 segments give
// 160. A count of zero or less yields an empty mesh.
std::shared_ptr<Mesh> Mesh::Cylinder(float r, float h, int seg, int axis) {
    auto m = std::make_shared<Mesh>();
    m->name = "cylinder";
    // Maps circle coordinates a, b and the distance along the axis to x, y, z; an axis other than
    // 0 or 2 is treated as y.
    auto place = [axis](float a, float b, float along) -> Vec3 {
        if (axis == 0) return {along, a, b};
        if (axis == 2) return {a, b, along};
        return {a, along, b};
    };
    float hh = h / 2;
    for (int i = 0; i < seg; ++i) {
        float a0 = 2 * kPi * i / seg, a1 = 2 * kPi * (i + 1) / seg;
        Vec3 p0 = place(r * std::cos(a0), r * std::sin(a0), -hh), p1 = place(r * std::cos(a1), r * std::sin(a1), -hh);
        Vec3 q0 = place(r * std::cos(a0), r * std::sin(a0), hh), q1 = place(r * std::cos(a1), r * std::sin(a1), hh);
        // One normal at the segment's middle angle serves all four corners, so the sides shade as
        // flat facets.
        Vec3 n = place(std::cos((a0 + a1) / 2), std::sin((a0 + a1) / 2), 0);
        Quad(*m, p0, q0, q1, p1, n);
        Tri(*m, place(0, 0, hh), q1, q0);
        Tri(*m, place(0, 0, -hh), p0, p1);
    }
    return m;
}

std::shared_ptr<Mesh> Mesh::Plane(float sx, float sz, int cx, int cz) {
    auto m = std::make_shared<Mesh>();
    m->name = "plane";
    // At least one cell each way keeps the divisions by cx and cz below away from zero.
    cx = std::max(1, cx);
    cz = std::max(1, cz);
    for (int j = 0; j <= cz; ++j)
        for (int i = 0; i <= cx; ++i) {
            m->positions.push_back({-sx / 2 + sx * i / cx, 0, -sz / 2 + sz * j / cz});
            m->normals.push_back({0, 1, 0});
            m->uvs.push_back({static_cast<float>(i) / cx, static_cast<float>(j) / cz});
        }
    for (int j = 0; j < cz; ++j)
        for (int i = 0; i < cx; ++i) {
            // A row holds cx + 1 vertices, hence the stride. With cx = 2, cell i = 1, j = 0 has a
            // = 1, b = 2, c = 4, d = 5.
            uint32_t a = static_cast<uint32_t>(j * (cx + 1) + i), b = a + 1, c = a + static_cast<uint32_t>(cx + 1), d = c + 1;
            m->indices.insert(m->indices.end(), {a, c, d, a, d, b});
        }
    return m;
}

std::shared_ptr<Mesh> Mesh::Wedge(Vec3 s) {
    auto m = std::make_shared<Mesh>();
    m->name = "wedge";
    float x = s.x / 2, y = s.y / 2, z = s.z / 2;
    // The bottom is a, b, c, d; e and f are the top edge above a and b.
    Vec3 a{-x, -y, -z}, b{x, -y, -z}, c{x, -y, z}, d{-x, -y, z}, e{-x, y, -z}, f{x, y, -z};
    Quad(*m, d, c, b, a, {0, -1, 0});
    Quad(*m, a, e, f, b, {0, 0, -1});
    Vec3 slopeN = Cross(f - e, d - e).Normalized();
    Quad(*m, e, d, c, f, slopeN);
    Tri(*m, a, d, e);
    Tri(*m, b, f, c);
    return m;
}

std::shared_ptr<Mesh> Mesh::Sphere(float r, int seg) {
    auto m = std::make_shared<Mesh>();
    m->name = "sphere";
    // Default 12 segments give 6 rings, so 7 rows of 13 vertices.
    int rings = std::max(3, seg / 2);
    for (int j = 0; j <= rings; ++j) {
        float v = kPi * j / rings;
        // The last column repeats the first one's place so the texture's u can reach 1 at the
        // seam.
        for (int i = 0; i <= seg; ++i) {
            float u = 2 * kPi * i / seg;
            Vec3 n{std::sin(v) * std::cos(u), std::cos(v), std::sin(v) * std::sin(u)};
            m->positions.push_back(n * r);
            m->normals.push_back(n);
            m->uvs.push_back({static_cast<float>(i) / seg, static_cast<float>(j) / rings});
        }
    }
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < seg; ++i) {
            // At either pole a whole row meets in one place, so one triangle of each cell there
            // collapses.
            uint32_t a = static_cast<uint32_t>(j * (seg + 1) + i), b = a + 1, c = a + static_cast<uint32_t>(seg + 1), d = c + 1;
            m->indices.insert(m->indices.end(), {a, b, d, a, d, c});
        }
    return m;
}

Vec2 Material::GetTextureOffset(const std::string& property) const {
    // Looked up with find, so asking for an unset property adds no entry.
    auto it = offsets_.find(property);
    return it == offsets_.end() ? Vec2{} : it->second;
}

void Material::SetTextureOffset(const std::string& property, Vec2 offset) {
    // A non-finite offset is dropped silently and the previous one stays.
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return;
    offsets_[property] = offset;
}

std::shared_ptr<Material> MakeMaterial(const std::string& name, Color color, const std::string& texture) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->color = color;
    m->texture = texture;
    return m;
}

}  // namespace pg
