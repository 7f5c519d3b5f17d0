/*
 * Turns the loaded scenes into plain data for one frame. CollectSceneView resets the view, picks a
 * camera, sorts live components into meshes, lines and map cameras, lets an open full map take
 * over the camera, and finally gathers the lights. BuildLines later turns the collected lines into
 * quads, and MapViewOf prepares a mini-map's own camera and markers.
 */
#include "engine/render/SceneView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/minimap/MiniMap.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/RectTransform.h"

namespace pg {

Mat4 WorldMatrix(const Transform& t) {
    Mat4 local = Mat4::TRS(t.LocalPosition(), t.LocalRotation(), t.LocalScale());
    // Recurses up to the root; the parent's matrix stands on the left so that the local transform
    // applies first.
    return t.Parent() ? WorldMatrix(*t.Parent()) * local : local;
}

CameraView DefaultCamera() {
    CameraView cam;
    Vec3 target{0, 0, 0};
    Vec3 back{0, 0, -1};
    if (SceneObject* v = SceneObject::FindWithTag("Vehicle")) {
        target = v->transform.Position();
        Vec3 f = v->transform.Forward();
        f.y = 0;
        // A vehicle pointing straight up or down has no level heading left, so the default
        // direction stays. One at the origin facing +z puts the camera at (0, 7, -14), looking at
        // (0, 1, 0).
        if (f.SqrLength() > 1e-6f) back = -f.Normalized();
        cam.position = target + back * 14.0f + Vec3{0, 7.0f, 0};
        target += Vec3{0, 1.0f, 0};
    } else {
        cam.position = Vec3{0, 12, -30};
    }
    cam.rotation = Quat::LookRotation((target - cam.position).Normalized());
    return cam;
}

CameraView CameraView::TopDown(Vec3 centre, float halfHeight, float headingDeg) {
    CameraView v;
    v.orthographic = true;
    v.orthoHalfHeight = std::isfinite(halfHeight) && halfHeight > 0.1f ? halfHeight : 50.0f;
    // With the clip distances below, the view covers heights from 399 above the centre to 600
    // beneath it.
    v.position = {centre.x, centre.y + 400.0f, centre.z};
    v.rotation = Quat::Euler(90.0f, std::isfinite(headingDeg) ? headingDeg : 0.0f, 0.0f);
    v.nearClip = 1.0f;
    v.farClip = 1000.0f;
    v.fromScene = true;
    return v;
}

void BuildLines(SpriteBatch& batch, const CameraView& camera, const std::vector<const LineRenderer*>& lines) {
    for (const LineRenderer* l : lines) {
        std::vector<Vec3> pts = l->Positions();
        if (!l->useWorldSpace)
            for (Vec3& p : pts) p = l->GetTransform().TransformPoint(p);
        // Closing the loop takes three points; with two it would draw the same segment twice.
        if (l->loop && pts.size() > 2) pts.push_back(pts.front());
        if (pts.size() < 2) continue;
        const Material* m = l->material.get();
        const std::string tex = m && !m->texture.empty() ? m->texture : "white";
        const Color mc = m ? m->color : Color{};
        // Width and colour progress by point index, not by distance: with 5 points the second
        // segment runs from 0.25 to 0.5.
        const float n = static_cast<float>(pts.size() - 1);
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            Vec3 a = pts[i], b = pts[i + 1];
            if (!a.IsFinite() || !b.IsFinite()) continue;
            float t0 = i / n, t1 = (i + 1) / n;
            Vec3 dir = (b - a).Normalized();
            Vec3 toEye = (camera.position - (a + b) * 0.5f).Normalized();
            // The ribbon widens across both the line and the direction to the eye, which turns its
            // flat side to the camera.
            Vec3 side = Cross(dir, toEye).Normalized();
            // A segment without length, or one pointing straight at the eye, gives no usable side
            // and is skipped.
            if (side.SqrLength() < 1e-6f) continue;
            Vec3 sa = side * (l->WidthAt(t0) * 0.5f), sb = side * (l->WidthAt(t1) * 0.5f);
            auto mix = [&](float t) {
                Color c{l->startColor.r + (l->endColor.r - l->startColor.r) * t, l->startColor.g + (l->endColor.g - l->startColor.g) * t,
                        l->startColor.b + (l->endColor.b - l->startColor.b) * t, l->startColor.a + (l->endColor.a - l->startColor.a) * t};
                return Color{c.r * mc.r, c.g * mc.g, c.b * mc.b, c.a * mc.a};
            };
            // One colour per segment: its middle.
            const Vec3 corners[4] = {a - sa, b - sb, b + sb, a + sa};
            batch.Quad(tex, corners, {t0, 0}, {t1, 1}, mix((t0 + t1) * 0.5f));
        }
    }
}

CameraView SceneCamera() {
    // Cameras draw in rising depth, each over the whole frame: the deepest one is what is seen.
    Camera* best = nullptr;
    for (Camera* c : Camera::All()) {
        if (!c->IsLive()) continue;
        // Equal depths go to the main camera; otherwise the first one found keeps its place.
        if (!best || c->depth > best->depth || (c->depth == best->depth && c == Camera::Main())) best = c;
    }
    if (!best) return DefaultCamera();
    CameraView v;
    const Transform& t = best->GetTransform();
    v.position = t.Position();
    v.rotation = t.Rotation();
    v.fieldOfView = std::isfinite(best->fieldOfView) ? std::clamp(best->fieldOfView, 1.0f, 179.0f) : 60.0f;
    v.nearClip = std::isfinite(best->nearClipPlane) && best->nearClipPlane > 0 ? best->nearClipPlane : 0.3f;
    // Depends on the near distance settled just above: a far plane not beyond it is replaced by
    // one 1000 further out.
    v.farClip = std::isfinite(best->farClipPlane) && best->farClipPlane > v.nearClip ? best->farClipPlane : v.nearClip + 1000.0f;
    v.fromScene = true;
    return v;
}

MapView MapViewOf(const MiniMap& mm, Rect r) {
    MapView v;
    // The radius reaches each edge of the rectangle, as the markers' map units do.
    v.camera = CameraView::TopDown(mm.Centre(), mm.viewRadius, mm.rotateWithTarget ? mm.Heading() : 0.0f);
    v.x = r.x, v.y = r.y, v.width = r.width, v.height = r.height;
    for (MiniMapMarker* m : MiniMapMarker::Active()) {
        Vec2 at;
        // Markers for which MapPoint returns false are left out.
        if (mm.MapPoint(m->GetTransform().Position(), at)) v.markers.push_back({at, m->color});
    }
    return v;
}

void CollectSceneView(SceneView& out) {
    out.items.clear();
    out.pointLights.clear();
    out.camera = SceneCamera();
    // The defaults are restored each frame because CollectLights writes the sun only when it finds
    // a directional light; otherwise last frame's sun would linger.
    out.sunDirection = SceneView{}.sunDirection;
    out.sunColor = SceneView{}.sunColor;
    if (!Engine::Exists()) return;

    out.lines.clear();
    out.fullMap = false;
    out.fullMapMarkers.clear();
    std::vector<Component*> comps;
    const MapCamera* mapCamera = nullptr;
    for (Scene* s : Engine::Get().LoadedScenes()) {
        comps.clear();
        s->CollectComponents(comps);
        for (Component* c : comps) {
            if (!c->IsLive()) continue;
            if (auto* mr = dynamic_cast<MeshRenderer*>(c)) {
                if (mr->mesh && !mr->mesh->indices.empty())
                    out.items.push_back({mr->mesh, mr->material, WorldMatrix(mr->GetTransform())});
            } else if (auto* lr = dynamic_cast<LineRenderer*>(c)) {
                // These are plain pointers, unlike the shared meshes and materials, so the view
                // must be used while the components still exist.
                out.lines.push_back(lr);
            } else if (auto* mc = dynamic_cast<MapCamera*>(c)) {
                // With several live map cameras, the last one found wins.
                mapCamera = mc;
            }
        }
    }
    if (mapCamera) {
        // The full map replaces the main view while it is open.
        out.fullMap = true;
        out.camera = CameraView::TopDown(mapCamera->centre, mapCamera->viewRadius, 0.0f);
        // Taken from the camera instead of viewRadius, so markers keep to the scale drawn even
        // when TopDown replaced a bad radius. With r = 50, a marker 25 east of the centre lands at
        // 0.5.
        float r = out.camera.orthoHalfHeight;
        for (MiniMapMarker* m : MiniMapMarker::Active()) {
            Vec3 p = m->GetTransform().Position();
            out.fullMapMarkers.push_back({{(p.x - mapCamera->centre.x) / r, (p.z - mapCamera->centre.z) / r}, m->color});
        }
    }

    CollectLights(out);
}

}  // namespace pg
