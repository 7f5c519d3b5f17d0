#pragma once
// The terrain component, its height-field collider and the brush textures that edit it.
#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/terrain/TerrainData.h"

namespace pg {

struct Material;

// Shows a TerrainData; the last one enabled is the scene's active terrain.
class Terrain : public Component {
    PG_COMPONENT(Terrain)
public:
    std::shared_ptr<TerrainData> data;
    // One material per splat layer, for the renderer.
    std::vector<std::shared_ptr<Material>> layerMaterials;

    TerrainData* Data() const { return data.get(); }
    // World height of the surface under a world point (clamped to the map's edge).
    float SampleHeight(Vec3 worldPosition) const;

    // nullptr when no terrain is enabled.
    static Terrain* ActiveTerrain() { return active_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    static inline Terrain* active_ = nullptr;
};

// A static height field that reads the terrain's height array in place (following it when a write
// moves it), with its corner at the object's origin. Every height write drops the cached contacts and wakes the bodies over the
// written patch, so nothing hovers over a lowered patch or sleeps through a raised one. Give it
// to an object without a rigid body.
class TerrainCollider : public Collider {
    PG_COMPONENT(TerrainCollider)
public:
    TerrainCollider() = default;
    ~TerrainCollider() override;

    std::shared_ptr<TerrainData> TerrainDataRef() const { return data_; }
    void SetTerrainData(std::shared_ptr<TerrainData> data);

    // How many height writes this collider has refreshed its contacts for.
    unsigned long RefreshCount() const { return refreshes_; }

    void OnEnable() override;
    void OnDisable() override;
    // Drops contact points that the height field's collision pass leaves behind when a touching
    // shape has moved away (a trigger lifted out of the ground would otherwise never exit).
    void OnPhysicsStep() override;

protected:
    std::unique_ptr<btCollisionShape> CreateShape(Vec3 worldScale) const override;

private:
    void Listen(bool on);
    void OnHeightsWritten(const RectInt& patch);
    void FollowHeights();

    std::shared_ptr<TerrainData> data_;
    int listener_ = 0;
    unsigned long refreshes_ = 0;
};

// A texture kept in memory whose texels can be read, row by row from the first row.
class BrushTexture {
public:
    BrushTexture(int width, int height, bool readable = true);
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool IsReadable() const { return readable_; }
    // False, with a log line and `out` empty, when the texture is not readable.
    bool GetPixels(std::vector<Color>& out) const;
    std::vector<Color> GetPixels() const;
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);

    // A crater brush: white, alpha 1 in the middle falling off smoothly to 0 at the rim; the
    // fall-off starts at `hardness` (0..1) of the radius.
    static std::shared_ptr<BrushTexture> Crater(int width, int height, float hardness = 0.35f);
    // Every texel the same.
    static std::shared_ptr<BrushTexture> Solid(int width, int height, Color c);

private:
    int width_, height_;
    bool readable_;
    std::vector<Color> pixels_;
};

}  // namespace pg
