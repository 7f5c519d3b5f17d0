// Which meshes may skip their back faces: only closed surfaces, wound to agree with the normals
// their lighting takes for the outside; everything else stays double-sided.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "engine/render/Mesh.h"
#include "engine/render/MeshWinding.h"
#include "engine/render/SceneView.h"

using namespace pg;

namespace {

// Feeds meshes, whole and deliberately spoiled, to WindOneWay and checks its verdict on whether
// they are closed, the side their triangles face and the indices it returns. Closed meshes must
// come back wound one way with the triangle order kept, while doubtful ones must come back
// untouched. A last test projects a box to the screen and compares the signed area of its
// triangles with OutsideShowsCounterClockwise. The helpers spoil or join the generated boxes and
// check winding triangle by triangle.
MeshWinding Wind(const Mesh& m) { return WindOneWay(m.positions, m.normals, m.indices); }

// Swapping the last two corners turns the winding and keeps the starting corner: for triangle 3,
// indices 10 and 11 trade places. t has to be less than a third of the index count.
void FlipTriangle(Mesh& m, size_t t) { std::swap(m.indices[t * 3 + 1], m.indices[t * 3 + 2]); }

// Each triangle's edges' cross product along each of its vertex normals, or against all of them
// for a mesh wound inward.
void ExpectWoundOneWay(const Mesh& m, const MeshWinding& w, const char* what) {
    // Takes the corners from the result but positions and normals from the mesh, which works
    // because winding reorders indices and leaves vertices alone.
    const std::vector<uint32_t>& idx = w.indices;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        const Vec3 a = m.positions[idx[t]], b = m.positions[idx[t + 1]], c = m.positions[idx[t + 2]];
        const Vec3 g = Cross(b - a, c - a);
        // Without an area the cross product is close to zero and has no direction to compare.
        if (g.SqrLength() < 1e-12f) continue;  // a collapsed pole triangle
        // All three corners are tested, so a triangle that agrees with only one or two of its
        // normals fails.
        for (int k = 0; k < 3; ++k)
            EXPECT_GT(Dot(g, m.normals[idx[t + k]]) * (w.inward ? -1 : 1), 0) << what << ", triangle " << t / 3;
    }
}

// Same triangles in the same order, each starting at the same corner: only the other two may swap.
void ExpectOrderKept(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after) {
    // A fatal failure leaves just this helper, which is enough to keep the loop from reading past
    // the shorter list.
    ASSERT_EQ(before.size(), after.size());
    for (size_t t = 0; t + 2 < before.size(); t += 3) {
        EXPECT_EQ(before[t], after[t]);
        const bool same = before[t + 1] == after[t + 1] && before[t + 2] == after[t + 2];
        // The starting corner is pinned above, so a rotated triangle fails even though its winding
        // would be the same.
        const bool swapped = before[t + 1] == after[t + 2] && before[t + 2] == after[t + 1];
        EXPECT_TRUE(same || swapped) << "triangle " << t / 3;
    }
}

// The box's six faces are quads of two triangles each, in the order +z, -z, +x, -x, +y, -y.
std::shared_ptr<Mesh> BoxWithoutFace(int face) {
    auto m = Mesh::Box({1, 1, 1});
    // Six indices a face: face 4, the lid, loses indices 24 to 29. The vertices stay behind
    // unused, so the hole shows only in the indices.
    m->indices.erase(m->indices.begin() + face * 6, m->indices.begin() + face * 6 + 6);
    return m;
}

// Two boxes in one mesh, the second (of `size`) moved by `offset`.
std::shared_ptr<Mesh> TwoBoxes(Vec3 size, Vec3 offset) {
    auto m = Mesh::Box({1, 1, 1});
    auto other = Mesh::Box(size);
    // Read before the loop appends anything; taken later, it would send the second box's indices
    // past its own vertices.
    const uint32_t base = static_cast<uint32_t>(m->positions.size());
    for (size_t i = 0; i < other->positions.size(); ++i) {
        m->positions.push_back(other->positions[i] + offset);
        m->normals.push_back(other->normals[i]);
        m->uvs.push_back(other->uvs[i]);
    }
    for (uint32_t i : other->indices) m->indices.push_back(base + i);
    return m;
}

// Each case has to be found closed although its triangles, corners or normals are awkward in some
// way.
TEST(MeshWindingTest, ClosedMeshesAreWoundOneWayAndKeepTheirOrder) {
    struct Case {
        const char* what;
        // A function rather than a mesh, so that each case builds its own just before it is
        // checked.
        std::function<std::shared_ptr<Mesh>()> make;
    };
    // The boxes touching along part of an edge share the line x = 0.5, y = 0.5, but one runs there
    // from z = -0.5 to 0.5 and the other from 0 to 0.5. Their edges have different ends, so
    // neither box's edge gains extra triangles.
    const Case cases[] = {
        {"box, every face the wrong way round", [] { return Mesh::Box({1, 2, 3}); }},
        {"box wound both ways",
         [] {
             auto m = Mesh::Box({1, 2, 3});
             for (size_t t : {0u, 3u, 4u, 7u, 11u}) FlipTriangle(*m, t);
             return m;
         }},
        {"cylinder", [] { return Mesh::Cylinder(0.06f, 0.9f, 8, 1); }},
        {"sphere, its poles collapsed triangles", [] { return Mesh::Sphere(1.0f, 12); }},
        {"two boxes in one mesh", [] { return TwoBoxes({0.5f, 2, 0.5f}, {3, 0, 0}); }},
        {"two boxes touching along part of an edge", [] { return TwoBoxes({0.5f, 2, 0.5f}, {0.75f, 1.5f, 0.25f}); }},
        {"box far from the origin",
         [] {
             auto m = Mesh::Box({0.6f, 0.9f, 4.45f});
             // Near 900 a float moves in steps of about 0.00006, so corners get rounded. Copies of
             // one corner round alike and still meet.
             for (Vec3& p : m->positions) p = p + Vec3{900, 40, -700};
             return m;
         }},
        {"split corners a hair apart",
         [] {
             auto m = Mesh::Box({1, 1, 1});
             // Shifts of 0, 2e-7 and 4e-7 by turns: copies of a corner are no longer equal bit for
             // bit, so an exact comparison would see cracks.
             for (size_t i = 0; i < m->positions.size(); ++i) m->positions[i].x += (i % 3) * 2e-7f;
             return m;
         }},
        {"shared corners, smooth normals",
         [] {
             auto m = std::make_shared<Mesh>();
             for (int i = 0; i < 8; ++i) {
                 // The three low bits of i pick the signs: 5, binary 101, gives (0.5, -0.5, 0.5).
                 Vec3 p{i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f};
                 m->positions.push_back(p);
                 // Points from the centre through the corner, so it leans outward for all three
                 // faces that share the vertex.
                 m->normals.push_back(p.Normalized());
             }
             // Two triangles a face, wound anyhow.
             m->indices = {0, 1, 3, 0, 3, 2, 4, 7, 5, 4, 6, 7, 0, 5, 1, 0, 4, 5,
                           2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 7, 3, 1, 5, 7};
             return m;
         }},
    };
    for (const Case& c : cases) {
        auto m = c.make();
        const MeshWinding w = Wind(*m);
        EXPECT_TRUE(w.closed) << c.what;
        ExpectWoundOneWay(*m, w, c.what);
        // Compared with the mesh as given, since the check allows just the swap that turns a
        // triangle.
        ExpectOrderKept(m->indices, w.indices);
    }
}

// The way most triangles already have is kept, so they rasterise as before: a box generated one
// way round keeps every index, and one with a few triangles turned gets just those turned back.
TEST(MeshWindingTest, OnlyTrianglesAgainstTheMostTurn) {
    const auto box = Mesh::Box({1, 2, 3});
    const MeshWinding asMade = WindOneWay(box->positions, box->normals, box->indices);
    EXPECT_TRUE(asMade.closed);
    // Inward wound but still closed: the flag reports the direction, and the triangles are not
    // turned to suit the normals.
    EXPECT_TRUE(asMade.inward) << "the box is generated with its edges turning inward";
    EXPECT_EQ(asMade.indices, box->indices);

    auto mixed = Mesh::Box({1, 2, 3});
    // Five of twelve are turned, so seven still face inward and decide. Turning the five back
    // gives the generated indices again.
    for (size_t t : {0u, 3u, 4u, 7u, 11u}) FlipTriangle(*mixed, t);
    const MeshWinding fixed = Wind(*mixed);
    EXPECT_TRUE(fixed.closed);
    EXPECT_TRUE(fixed.inward);
    EXPECT_EQ(fixed.indices, box->indices);

    auto mostlyOut = Mesh::Box({1, 2, 3});
    // Here eleven are turned outward and triangle 5 alone stays inward, so the majority, and with
    // it the flag, changes sides.
    for (size_t t = 0; t < 12; ++t)
        if (t != 5) FlipTriangle(*mostlyOut, t);
    const MeshWinding out = Wind(*mostlyOut);
    EXPECT_TRUE(out.closed);
    EXPECT_FALSE(out.inward);
    std::vector<uint32_t> expected = mostlyOut->indices;
    // Triangle 5 holds indices 15 to 17, so 16 and 17 are the only ones that may change.
    std::swap(expected[5 * 3 + 1], expected[5 * 3 + 2]);
    EXPECT_EQ(out.indices, expected);
}

// Each case breaks one condition for dropping back faces: a missing side, normals that give no
// clear outside, or edges where other than two triangles meet.
TEST(MeshWindingTest, OpenOrAmbiguousMeshesStayDoubleSidedAsGiven) {
    struct Case {
        const char* what;
        std::function<std::shared_ptr<Mesh>()> make;
    };
    const Case cases[] = {
        {"plane", [] { return Mesh::Plane(4, 4, 3, 3); }},
        {"single quad", [] { return Mesh::Plane(1, 1); }},
        {"box without its lid", [] { return BoxWithoutFace(4); }},
        {"box without its front", [] { return BoxWithoutFace(0); }},
        {"box with normals pointing in",
         [] {
             auto m = Mesh::Box({1, 1, 1});
             // The surface itself has no holes. It is refused because its normals contradict the
             // side that lies outside.
             for (Vec3& n : m->normals) n = n * -1.0f;
             return m;
         }},
        {"box with one face's normals pointing in",
         [] {
             auto m = Mesh::Box({1, 1, 1});
             // The first four vertices belong to one face, so that face disagrees with the other
             // five.
             for (int i = 0; i < 4; ++i) m->normals[i] = m->normals[i] * -1.0f;
             return m;
         }},
        {"box with a corner normal along its face",
         [] {
             auto m = Mesh::Box({1, 1, 1});
             // At right angles to the face's own direction, so the dot product is 0 and names
             // neither side.
             m->normals[0] = {1, 0, 0};
             return m;
         }},
        {"box with a zero normal",
         [] {
             auto m = Mesh::Box({1, 1, 1});
             m->normals[5] = {0, 0, 0};
             return m;
         }},
        {"box without normals",
         [] {
             auto m = Mesh::Box({1, 1, 1});
             // Leaves fewer normals than positions, so the function has to notice before it looks
             // one up by vertex index.
             m->normals.clear();
             return m;
         }},
        {"box with a flat triangle of three corners in a row",
         [] {
             auto m = Mesh::Box({1, 1, 1});
             const uint32_t base = static_cast<uint32_t>(m->positions.size());
             // Three distinct points along the box's top front edge. Unlike a sphere's pole
             // triangle, no two corners coincide, so it cannot be dropped as collapsed and it adds
             // edges to a line that already has its two triangles.
             for (Vec3 p : {Vec3{-0.5f, 0.5f, 0.5f}, Vec3{0, 0.5f, 0.5f}, Vec3{0.5f, 0.5f, 0.5f}}) {
                 m->positions.push_back(p);
                 m->normals.push_back({0, 1, 0});
             }
             m->indices.insert(m->indices.end(), {base, base + 1, base + 2});
             return m;
         }},
        {"box with a face drawn twice", [] {
             auto m = Mesh::Box({1, 1, 1});
             // The first face comes twice, so each edge of its outline now borders three triangles
             // instead of two.
             m->indices.insert(m->indices.end(), m->indices.begin(), m->indices.begin() + 6);
             return m;
         }},
        {"two boxes sharing a whole edge", [] { return TwoBoxes({1, 1, 1}, {1, 1, 0}); }},
        {"a sheet: one quad both ways round",
         [] {
             auto m = Mesh::Plane(1, 1);
             const uint32_t base = static_cast<uint32_t>(m->positions.size());
             // The bounds here and below are fixed at 4 and 6 because both lists grow inside their
             // loops; a bound read from their size would run on.
             for (size_t i = 0; i < 4; ++i) {
                 m->positions.push_back(m->positions[i]);
                 // Faces the other way from the first quad's. Each outline edge now has two
                 // triangles, as on a closed mesh, yet nothing is enclosed.
                 m->normals.push_back({0, -1, 0});
             }
             for (size_t i = 0; i < 6; ++i) m->indices.push_back(base + m->indices[i]);
             return m;
         }},
        {"box with a corner nowhere",
         [] {
             auto m = Mesh::Box({1, 1, 1});
             // NaN equals nothing, itself included, so this corner cannot be matched with its
             // copies.
             m->positions[7].y = std::nanf("");
             return m;
         }},
        {"empty", [] { return std::make_shared<Mesh>(); }},
    };
    for (const Case& c : cases) {
        auto m = c.make();
        const MeshWinding w = Wind(*m);
        EXPECT_FALSE(w.closed) << c.what;
        // A refused mesh must come back index for index, even where some triangles could have been
        // turned.
        EXPECT_EQ(w.indices, m->indices) << c.what;
    }
}

// The box's vertex normals are its outside: from every side, the faces towards the camera whose
// edges' cross product points out show the winding the function names, the others the other one,
// and a mirrored model turns both.
TEST(MeshWindingTest, TheScreenWindingOfOutwardFacesFollowsTheTransform) {
    CameraView cam;
    cam.position = {0, 0, 0};
    cam.farClip = 100;
    cam.orthoHalfHeight = 3;
    auto box = Mesh::Box({1, 1, 1});
    // A mix of both windings, so that the outward and the inward branch of the comparison below
    // are both used.
    for (size_t t : {1u, 2u, 6u, 9u}) FlipTriangle(*box, t);
    const std::vector<uint32_t>& idx = box->indices;
    struct Case {
        const char* what;
        Mat4 model;
        bool orthographic;
    };
    const Case cases[] = {
        {"ahead", Mat4::TRS({0.3f, -0.2f, 6}, Quat::Euler(20, 30, 0), {1, 1, 1}), false},
        {"ahead, mirrored in x", Mat4::TRS({0, 0, 6}, Quat::Euler(20, 30, 0), {-1, 1, 1}), false},
        {"ahead, mirrored in two axes", Mat4::TRS({0, 0, 6}, Quat::Euler(20, 30, 0), {-1, -2, 1}), false},
        {"ahead, mirrored in three axes", Mat4::TRS({0, 0, 6}, Quat::Euler(-50, 120, 10), {-1, -1, -1}), false},
        {"orthographic", Mat4::TRS({0, 0, 6}, Quat::Euler(-35, 10, 0), {1, 1, 1}), true},
        {"orthographic, mirrored", Mat4::TRS({0, 0, 6}, Quat::Euler(-35, 10, 0), {1, 1, -1}), true},
    };
    for (const Case& c : cases) {
        cam.orthographic = c.orthographic;
        // Applied from right to left: model, then view, then projection. A mirroring model changes
        // the sign of the whole product, which turns the winding on screen.
        const Mat4 mvp = cam.Projection(16.0f / 9.0f) * cam.ViewMatrix() * c.model;
        const bool ccw = OutsideShowsCounterClockwise(mvp);
        int seen[2] = {0, 0};
        for (size_t t = 0; t < idx.size(); t += 3) {
            const Vec3 p[3] = {box->positions[idx[t]], box->positions[idx[t + 1]], box->positions[idx[t + 2]]};
            // The box's faces are flat, so the normal at the first corner speaks for the whole
            // triangle.
            const bool outward = Dot(Cross(p[1] - p[0], p[2] - p[0]), box->normals[idx[t]]) > 0;
            // Axis-aligned normals under axis scales keep their way: no inverse transpose needed.
            const Vec3 worldNormal = c.model.TransformPoint(box->normals[idx[t]]) - c.model.TransformPoint({});
            const Vec3 centre = c.model.TransformPoint((p[0] + p[1] + p[2]) / 3);
            // In perspective the direction depends on where the triangle is; in an orthographic
            // view it is the same everywhere, straight back along the view.
            const Vec3 toCamera = c.orthographic ? cam.rotation * Vec3{0, 0, -1} : cam.position - centre;
            // Faces turned away or nearly edge-on are skipped, as the latter project to slivers
            // whose sign could come from rounding.
            if (Dot(worldNormal, toCamera) <= 0.01f) continue;
            Vec3 s[3];
            for (int k = 0; k < 3; ++k) mvp.Project(p[k], s[k]);
            // Twice the signed area, positive for counter-clockwise with y up: (0,0), (1,0), (0,1)
            // gives 1 x 1 - 0 x 0 = 1.
            const float area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
            // An outward triangle has to show the named winding and an inward one the opposite,
            // and the comparison of two booleans covers both.
            EXPECT_EQ(area > 0, ccw == outward) << c.what << ", triangle " << t / 3;
            ++seen[outward];
        }
        // Guards against a case that passes because all its triangles were skipped.
        EXPECT_GT(seen[0] + seen[1], 0) << c.what;
    }
    // The last case left the camera orthographic.
    cam.orthographic = false;
    EXPECT_FALSE(OutsideShowsCounterClockwise(cam.Projection(1.5f) * cam.ViewMatrix())) << "a plain camera";
}

}  // namespace
