#pragma once
// What one frame shows, gathered from the loaded scenes without touching GL: the camera, the
// meshes with their world matrices, the sun and the point lights. The GL renderer draws it; tests
// read it directly.
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/render/Mesh.h"
#include "engine/render/Matrix.h"
#include "engine/render/SpriteBatch.h"
#include "engine/ui/RectTransform.h"

namespace pg {

struct CameraView {
    Vec3 position{0, 12, -30};
    Quat rotation;
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1500.0f;
    // True when a scene camera chose the view; false for the default one.
    bool fromScene = false;
    // Straight-down map views: half the height of the view in world units.
    bool orthographic = false;
    float orthoHalfHeight = 50.0f;

    Mat4 ViewMatrix() const { return Mat4::View(position, rotation); }
    Mat4 Projection(float aspect) const {
        return orthographic ? Mat4::OrthoDepth(orthoHalfHeight * aspect, orthoHalfHeight, nearClip, farClip)
                            : Mat4::Perspective(fieldOfView, aspect, nearClip, farClip);
    }
    // A camera high above `centre` looking down, north (+z) up the picture unless turned by heading.
    static CameraView TopDown(Vec3 centre, float halfHeight, float headingDeg);
};

class LineRenderer;

// One mini-map drawn into an interface rectangle (screen pixels, origin bottom-left).
struct MapView {
    CameraView camera;
    float x = 0, y = 0, width = 0, height = 0;
    // Markers in the rectangle's -1..1 map units.
    struct Marker {
        Vec2 at;
        Color color;
    };
    std::vector<Marker> markers;
};

struct DrawItem {
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    Mat4 model;
};

struct PointLightView {
    Vec3 position;
    Color color;      // already times the intensity
    float range = 10;
};

struct SceneView {
    CameraView camera;
    Vec3 sunDirection{0.35f, -0.8f, 0.45f};  // towards which the sunlight travels
    Color sunColor{1.0f, 0.96f, 0.88f};
    Color ambient{0.42f, 0.45f, 0.52f};
    std::vector<DrawItem> items;
    std::vector<PointLightView> pointLights;
    std::vector<const LineRenderer*> lines;
    // The full-screen map is open: the main view is its camera and markers go on top.
    bool fullMap = false;
    std::vector<MapView::Marker> fullMapMarkers;

    static constexpr int kMaxPointLights = 8;
};

// The object's world matrix, parents' scales and rotations included.
Mat4 WorldMatrix(const Transform& t);

// With no scene camera: behind and above the machine tagged "Vehicle", or over the origin.
CameraView DefaultCamera();
// The scene camera that is seen (the live one of greatest depth, the main one among equals), or
// the default camera when there is none.
CameraView SceneCamera();

// Camera-facing ribbons for the line renderers.
void BuildLines(SpriteBatch& batch, const CameraView& camera, const std::vector<const LineRenderer*>& lines);

class MiniMap;
// The view of a mini-map drawn into `screen` (pixels, origin bottom-left), with its markers.
MapView MapViewOf(const MiniMap& map, Rect screen);

// The interface of one frame in drawing order: runs of screen sprites, each with a map view
// drawn over it, so what comes later in the interface covers the map.
class ScreenFrame {
public:
    struct Layer {
        SpriteBatch sprites;
        std::optional<MapView> map;  // drawn after `sprites`
    };
    // Keeps the batches' memory for the next frame.
    void Clear() {
        for (size_t i = 0; i < used_; ++i) {
            layers_[i].sprites.Clear();
            layers_[i].map.reset();
        }
        used_ = 0;
    }
    // The batch that sprites go into now.
    SpriteBatch& Sprites() {
        if (used_ == 0) Next();
        return layers_[used_ - 1].sprites;
    }
    // Over everything added so far; sprites added later go over the map.
    void AddMap(MapView view) {
        Sprites();
        layers_[used_ - 1].map = std::move(view);
        Next();
    }
    size_t Count() const { return used_; }
    const Layer& At(size_t i) const { return layers_[i]; }

    // Where the last quad that hides the whole screen lies (see SpriteBatch::LastCover): nothing
    // before it, the scene beneath the interface included, needs drawing.
    struct Cover {
        size_t layer = 0;
        int firstVertex = 0;
    };
    std::optional<Cover> LastCover(float width, float height) const {
        for (size_t i = used_; i-- > 0;)
            if (int v = layers_[i].sprites.LastCover(width, height); v >= 0) return Cover{i, v};
        return std::nullopt;
    }

private:
    void Next() {
        if (used_ == layers_.size()) layers_.emplace_back();
        ++used_;
    }
    std::vector<Layer> layers_;
    size_t used_ = 0;
};

// Fills `out` (clearing it first) from every loaded scene.
void CollectSceneView(SceneView& out);
// The sun and the point lights of the scene (SceneLights.cpp).
void CollectLights(SceneView& out);

}  // namespace pg
