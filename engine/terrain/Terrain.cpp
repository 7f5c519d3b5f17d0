#include "engine/terrain/Terrain.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletCollision/BroadphaseCollision/btDispatcher.h>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"

namespace pg {

// ---------------- Terrain ----------------

float Terrain::SampleHeight(Vec3 worldPosition) const {
    if (!data) return GetTransform().Position().y;
    Vec3 origin = GetTransform().Position();
    return origin.y + data->SampleHeight(worldPosition.x - origin.x, worldPosition.z - origin.z);
}

void Terrain::OnEnable() { active_ = this; }

void Terrain::OnDisable() {
    if (active_ == this) active_ = nullptr;
}

// ---------------- TerrainCollider ----------------

TerrainCollider::~TerrainCollider() { Listen(false); }

void TerrainCollider::SetTerrainData(std::shared_ptr<TerrainData> data) {
    bool listening = listener_ != 0;
    Listen(false);
    data_ = std::move(data);
    if (data_) center_ = data_->Size() * 0.5f;
    if (listening || IsLive()) Listen(true);
    MarkShapeDirty();
}

void TerrainCollider::OnEnable() {
    FollowHeights();  // the heights may have moved while nothing listened
    Collider::OnEnable();
    Listen(true);
}

void TerrainCollider::OnDisable() {
    Listen(false);
    Collider::OnDisable();
}

void TerrainCollider::Listen(bool on) {
    if (listener_ && data_) data_->RemoveHeightListener(listener_);
    listener_ = 0;
    if (on && data_) listener_ = data_->AddHeightListener([this](const RectInt& r) { OnHeightsWritten(r); });
}

namespace {
// The height field reads the terrain's array in place; a write that copies the array away (copy
// on write) moves it, and the shape follows.
class TerrainHeightfield : public btHeightfieldTerrainShape {
public:
    TerrainHeightfield(int res, const float* heights) : btHeightfieldTerrainShape(res, res, heights, 0.0f, 1.0f, 1, false) {}
    const float* Heights() const { return m_heightfieldDataFloat; }
    void SetHeights(const float* heights) { m_heightfieldDataFloat = heights; }
};
}  // namespace

std::unique_ptr<btCollisionShape> TerrainCollider::CreateShape(Vec3 worldScale) const {
    if (!data_) return nullptr;
    int res = data_->HeightmapResolution();
    // Normalised heights declared 0..1 and scaled to the height range: every stored height is
    // inside the declared range, so Bullet collides with all of them.
    auto shape = std::make_unique<TerrainHeightfield>(res, data_->HeightArray());
    Vec3 s = data_->HeightmapScale();
    shape->setLocalScaling(btVector3(s.x * worldScale.x, std::max(s.y * worldScale.y, 1e-4f), s.z * worldScale.z));
    return shape;
}

void TerrainCollider::OnPhysicsStep() {
    PhysicsWorld* world = World();
    btCollisionObject* o = BulletObject();
    if (!world || !o) return;
    // The height field's pass keeps its old points between steps and only re-measures them
    // along their first normal: a shape that went in deeper than halfway and then left reads
    // as ever deeper and never separates. Triggers need no kept points, and a point deeper
    // than any real resting contact is stale: both are dropped and found afresh by the step.
    btDispatcher* d = world->World()->getDispatcher();
    for (int i = 0; i < d->getNumManifolds(); ++i) {
        btPersistentManifold* m = d->getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0 || (m->getBody0() != o && m->getBody1() != o)) continue;
        const btCollisionObject* other = m->getBody0() == o ? m->getBody1() : m->getBody0();
        bool stale = (other->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
        for (int j = 0; j < m->getNumContacts() && !stale; ++j) stale = m->getContactPoint(j).getDistance() < -0.25f;
        if (stale) m->clearManifold();
    }
}

namespace {
struct WakeBodies : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (auto* body = btRigidBody::upcast(o))
            if (!body->isStaticOrKinematicObject()) body->activate(true);
        return true;
    }
};
}  // namespace

void TerrainCollider::FollowHeights() {
    // Made by CreateShape above, so it is ours to point at the heights' new place.
    auto* field = const_cast<TerrainHeightfield*>(static_cast<const TerrainHeightfield*>(BulletShape()));
    if (field && data_ && field->Heights() != data_->HeightArray()) field->SetHeights(data_->HeightArray());
}

void TerrainCollider::OnHeightsWritten(const RectInt& patch) {
    FollowHeights();
    PhysicsWorld* world = World();
    btCollisionObject* o = BulletObject();
    if (!world || !o || !o->getBroadphaseHandle() || !data_) return;
    btDiscreteDynamicsWorld* bw = world->World();
    // Contacts cached against the old surface would hold resting bodies where it used to be.
    bw->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(o->getBroadphaseHandle(), bw->getDispatcher());
    Vec3 s = data_->HeightmapScale();
    Vec3 scale = GetTransform().LossyScale();
    Vec3 origin = GetTransform().Position();
    const float margin = 1.0f;
    btVector3 lo(origin.x + static_cast<float>(patch.x - 1) * s.x * scale.x - margin, -BT_LARGE_FLOAT,
                 origin.z + static_cast<float>(patch.y - 1) * s.z * scale.z - margin);
    btVector3 hi(origin.x + static_cast<float>(patch.x + patch.width) * s.x * scale.x + margin, BT_LARGE_FLOAT,
                 origin.z + static_cast<float>(patch.y + patch.height) * s.z * scale.z + margin);
    WakeBodies cb;
    bw->getBroadphase()->aabbTest(lo, hi, cb);
    ++refreshes_;
}

// ---------------- BrushTexture ----------------

BrushTexture::BrushTexture(int width, int height, bool readable)
    : width_(std::max(0, width)), height_(std::max(0, height)), readable_(readable),
      pixels_(static_cast<size_t>(width_) * height_, Color{1, 1, 1, 1}) {}

bool BrushTexture::GetPixels(std::vector<Color>& out) const {
    out.clear();
    if (!readable_) {
        Log::Warn("texture of " + std::to_string(width_) + " x " + std::to_string(height_) +
                  " is not readable; its texels cannot be read");
        return false;
    }
    out = pixels_;
    return true;
}

std::vector<Color> BrushTexture::GetPixels() const {
    std::vector<Color> out;
    GetPixels(out);
    return out;
}

Color BrushTexture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    return pixels_[static_cast<size_t>(y) * width_ + x];
}

void BrushTexture::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * width_ + x] = c;
}

std::shared_ptr<BrushTexture> BrushTexture::Crater(int width, int height, float hardness) {
    auto t = std::make_shared<BrushTexture>(width, height);
    hardness = std::clamp(hardness, 0.0f, 0.99f);
    float cx = (static_cast<float>(width) - 1.0f) * 0.5f, cy = (static_cast<float>(height) - 1.0f) * 0.5f;
    float rx = std::max(static_cast<float>(width) * 0.5f, 0.5f), ry = std::max(static_cast<float>(height) * 0.5f, 0.5f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float dx = (static_cast<float>(x) - cx) / rx, dy = (static_cast<float>(y) - cy) / ry;
            float d = std::sqrt(dx * dx + dy * dy);
            float u = std::clamp((d - hardness) / (1.0f - hardness), 0.0f, 1.0f);
            float a = 1.0f - u * u * (3.0f - 2.0f * u);
            t->SetPixel(x, y, {1, 1, 1, a});
        }
    return t;
}

std::shared_ptr<BrushTexture> BrushTexture::Solid(int width, int height, Color c) {
    auto t = std::make_shared<BrushTexture>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) t->SetPixel(x, y, c);
    return t;
}

}  // namespace pg
