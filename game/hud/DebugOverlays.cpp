/*
 * Supplies small development aids, driven by the engine's frame, overlay and collision callbacks.
 * The frame-rate display smooths the frame time in its frame step and draws it in its overlay
 * step, and its builder makes one object that outlives scene loads. The others place a marker on a
 * click, record the world point under the pointer in a shared static, and rename objects that
 * collide.
 */
#include "game/hud/DebugOverlays.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/Screen.h"
#include "game/hud/KeepAcrossLoads.h"

namespace pg {

namespace {
constexpr const char* kFrameRateDisplay = "FrameRateDisplay";
}

std::string FPSDisplay::Label(float dt) {
    char buf[96];
    double ms = static_cast<double>(dt) * 1000.0;
    double fps = dt > 0 ? 1.0 / static_cast<double>(dt) : 0.0;
    // A smoothed time of 0.02 reads "20.0 ms (50 fps)".
    if (dt > 0 && std::isfinite(fps))
        std::snprintf(buf, sizeof buf, "%.1f ms (%.0f fps)", ms, std::round(fps));
    else
        std::snprintf(buf, sizeof buf, "%.1f ms (- fps)", std::isfinite(ms) ? ms : 0.0);
    return buf;
}

void FPSDisplay::OnFrame() {
    // Moves a tenth of the way towards the newest frame time: from 0.020, a frame of 0.030 gives
    // 0.021, so a single spike barely shows.
    deltaTime += (Time::DeltaTime() - deltaTime) * 0.1f;
    if (Input::GetKeyDown(Key::F3)) shown = !shown;
}

void FPSDisplay::OnOverlay() {
    if (!shown) return;
    int w = Screen::Width(), h = Screen::Height();
    OverlayRect rect{0, 0, static_cast<float>(w), static_cast<float>(h * 2 / 100)};
    OverlayStyle style;
    style.alignment = TextAnchor::UpperLeft;
    style.fontSize = h * 6 / 100;
    style.textColor = {0.0f, 0.0f, 0.5f, 1.0f};
    Overlay::Label(rect, Label(deltaTime), style);
}

void BuildFrameRateDisplay(Scene& s) {
    // The display made in an earlier scene is still there after a load and is found by name, so no
    // second one is added.
    if (SceneObject::Find(kFrameRateDisplay)) return;
    SceneObject* o = s.Create(kFrameRateDisplay);
    o->AddComponent<KeepAcrossLoads>();
    o->AddComponent<FPSDisplay>();
}

void Cursors::OnFrame() {
    if (!Input::GetMouseButtonDown(0) || !PointofI) return;
    if (SceneObject* copy = PointofI(Owner().GetScene(), GetTransform().Position())) {
        copy->transform.SetRotation(Quat::Identity());
        ++made;
    }
}

void mouse::OnFrame() {
    Camera* cam = Camera::Main();
    if (!cam) return;
    Ray ray = cam->ScreenPointToRay(Input::MousePosition());
    RaycastHit hit;
    // When the ray hits nothing within 1000 units, mousepos keeps its previous point.
    if (Physics::Raycast(ray.origin, ray.direction, hit, 1000.0f)) mousepos = hit.point;
}

void test::OnCollisionEnter(const Collision& c) {
    Owner().SetName("ok");
    if (c.gameObject) c.gameObject->SetName("y");
}

}  // namespace pg
