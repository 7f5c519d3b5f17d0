/*
 * Follows the machine the orbit camera looks at and copies its engine, speed, gear and drive-aid
 * state onto the dial, texts and buttons each frame. LookedAt finds the object, Model finds the
 * CarController on it or above it, and the other methods work on that result. The buttons write
 * back: they flip flags on the car itself and repaint at once. InitButtons has to run when the
 * vehicle changes, since button index and axle index are the same number.
 */
#include "game/vehicle/Gauges.h"

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Screen.h"
#include "game/vehicle/CameraDefault.h"
#include "game/vehicle/CarController.h"

namespace pg {

namespace {
constexpr float kKmhPerMps = 3.6f;
}  // namespace

// The axle buttons call ToggleAxle by this string (see InitButtons), so a rename here has to be
// made there too.
void GUIController::DeclareOperations(Operations<GUIController>& ops) {
    ops.Add("ToggleAbs", &GUIController::ToggleAbs);
    ops.Add("ToggleAwd", &GUIController::ToggleAwd);
    ops.Add("levelReset", &GUIController::levelReset);
    ops.Add("ToggleAxle", &GUIController::ToggleAxle);
}

SceneObject* GUIController::LookedAt() {
    CameraDefault* orbit = orbitCamera.Get();
    if (!orbit) {
        // The kept one serves while it is still the active main camera; otherwise search again.
        orbit = taggedOrbit_.Get();
        if (orbit) {
            const SceneObject& cam = orbit->Owner();
            bool still = cam.CompareTag("MainCamera") && cam.ActiveInHierarchy() && !cam.IsMarkedForDestroy() &&
                         cam.GetComponent<CameraDefault>() == orbit;
            if (!still) orbit = nullptr;
        }
        if (!orbit)
            if (SceneObject* cam = SceneObject::FindWithTag("MainCamera")) orbit = cam->GetComponent<CameraDefault>();
        taggedOrbit_ = orbit;
    }
    if (!orbit) return nullptr;
    Transform* t = orbit->TargetLookAt();
    return t ? &t->Owner() : nullptr;
}

CarController* GUIController::Model() const {
    SceneObject* v = vehicle.Get();
    if (!v) return nullptr;
    // The orbit camera looks at a point on the machine; the model sits on the machine's root.
    if (auto* c = v->GetComponent<CarController>()) return c;
    return v->GetComponentInParent<CarController>();
}

// With the defaults s is 45 and the angle comes to 225 - 270 * f: zero revs give 225, half scale
// 90, and full scale -45, which the last step turns into 315. A maxRpm of zero or less parks the
// needle at the zero mark instead of dividing by it.
float GUIController::NeedleAngle(float revs) const {
    // Past either end the needle would swing into the dial's open bottom.
    float f = maxRpm > 0 ? mathf::Clamp01(revs / maxRpm) : 0.0f;
    float s = 360.0f - maxRpmAngle;
    float angle = zeroRpmAngle + s - (zeroRpmAngle + s) * f - s;
    if (angle <= 0) angle += 360.0f;
    return angle;
}

int GUIController::SpeedFor(float mps, bool metric) {
    float v = mps * kKmhPerMps;
    // Halves go to the even neighbour, as the default rounding mode does.
    return static_cast<int>(std::nearbyint(metric ? v : v * 0.621371f));
}

void GUIController::OnStart() {
    vehicle = LookedAt();
    InitButtons();
}

void GUIController::OnFrame() {
    // Compares the objects found on the last two looks, so buttons for a newly looked-at machine
    // are built one frame after LookedAt first returns it. Model reads vehicle, which by then is
    // that machine.
    if (oldVehicle.Get() != vehicle.Get()) InitButtons();
    oldVehicle = vehicle;
    vehicle = LookedAt();
    // Writes the values left by the previous frame; SetSpeed and SetGear below store the ones for
    // the next.
    SetMeter();
    CarController* car = Model();
    if (!car) return;
    if (car->engine.maxRpm > 0) maxRpm = car->engine.maxRpm;
    targetRpm = car->engine.currentRpm;
    // Closes a share of the gap per frame: 0.02 s gives 0.12 of it. The clamp stops a frame longer
    // than 1/6 s from overshooting the target.
    float t = mathf::Clamp(6.0f * Time::DeltaTime(), 0.0f, 1.0f);
    rpm = rpm + (targetRpm - rpm) * t;
    if (SceneObject* needle = rpmNeedle.Get()) needle->transform.SetRotation(Quat::Euler(0, 0, NeedleAngle(rpm)));
    SetSpeed(car->speed * kKmhPerMps);
    SetGear(car->transmission.gear);
    ShowToggles(*car);
}

void GUIController::ShowToggles(const CarController& car) {
    auto show = [&](SceneObject* toggle, const char* name, bool on) {
        if (!toggle) return;
        if (Text* t = toggle->GetComponentInChildren<Text>(true)) t->text = std::string(name) + (on ? " ON" : " OFF");
        if (Image* i = toggle->GetComponent<Image>()) i->color = on ? toggleOnColor : toggleOffColor;
    };
    show(absToggle.Get(), "ABS", car.abs);
    show(awdToggle.Get(), "AWD", car.awd);
}

void GUIController::SetMeter() {
    if (Text* u = unitUI.Get()) u->text = isMetric ? "km/h" : "mph";
    if (Text* g = gearUI.Get()) g->text = gearText;
    if (Text* s = speedUI.Get()) s->text = std::to_string(speed);
}

void GUIController::SetSpeed(float kmh) {
    float v = isMetric ? kmh : kmh * 0.621371f;
    speed = static_cast<int>(std::nearbyint(v));
}

void GUIController::SetGear(int gearIndex) {
    // Index 0 is R, 1 is N and 2 is first gear. An index off the table keeps the last label.
    if (gearIndex < 0 || gearIndex >= static_cast<int>(gears.size())) return;
    gear = gearIndex;
    gearText = gears[static_cast<size_t>(gearIndex)];
}

namespace {
std::string AxleLabel(int i, bool motor) {
    return "Axle " + std::to_string(i + 1) + (motor ? " [powered]" : " [passive]");
}
}  // namespace

void GUIController::InitButtons() {
    for (auto& b : transaxleButtons)
        if (SceneObject* o = b.Get()) SceneObject::Destroy(o);
    transaxleButtons.clear();
    CarController* car = Model();
    if (!car || !transaxleButtonPrefab) return;
    // Sized up front so a button the prefab fails to make leaves an empty slot and the later ones
    // keep their axle's index.
    transaxleButtons.resize(car->axleInfos.size());
    for (size_t i = 0; i < car->axleInfos.size(); ++i) {
        SceneObject* b = transaxleButtonPrefab(Owner().GetScene(), canvas.Get());
        if (!b) continue;
        transaxleButtons[i] = b;
        b->transform.SetPosition(
            {100.0f, static_cast<float>(Screen::Height()) - 200.0f - 50.0f * static_cast<float>(i), 0.0f});
        if (auto* button = b->GetComponent<Button>()) button->onClick.Add(&Owner(), kTypeName, "ToggleAxle", static_cast<int>(i));
        if (Text* t = b->GetComponentInChildren<Text>(true)) t->text = AxleLabel(static_cast<int>(i), car->axleInfos[i].motor);
    }
}

void GUIController::ToggleAxle(int n) {
    CarController* car = Model();
    if (!car || n < 0 || n >= static_cast<int>(car->axleInfos.size())) return;
    int driven = 0;
    for (auto& a : car->axleInfos)
        if (a.motor) ++driven;
    AxleInfo& axle = car->axleInfos[static_cast<size_t>(n)];
    // A driven axle goes passive only if another stays driven: with two driven the clicked one
    // turns off, with one driven it stays on. A passive axle turns on whatever the count.
    axle.motor = !axle.motor || driven < 2;
    if (n < static_cast<int>(transaxleButtons.size()))
        if (SceneObject* b = transaxleButtons[static_cast<size_t>(n)].Get())
            if (Text* t = b->GetComponentInChildren<Text>(true)) t->text = AxleLabel(n, axle.motor);
}

void GUIController::ToggleAbs(int) {
    if (CarController* car = Model()) {
        car->abs = !car->abs;
        ShowToggles(*car);
    }
}

void GUIController::ToggleAwd(int) {
    if (CarController* car = Model()) {
        car->awd = !car->awd;
        ShowToggles(*car);
    }
}

void GUIController::levelReset() { SceneManager::LoadScene(SceneManager::ActiveSceneIndex()); }

}  // namespace pg
