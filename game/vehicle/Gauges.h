#pragma once
// The driving gauges: speed with its unit, gear and a rev needle, one button per axle to switch
// it between driven and free-rolling, and toggles for anti-lock braking and all-wheel drive.
// The vehicle is whatever the main camera's orbit camera looks at.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"

namespace pg {

class CarController;
class CameraDefault;

class GUIController : public Behaviour {
    PG_COMPONENT(GUIController)
public:
    Ref<SceneObject> rpmNeedle;
    Ref<Text> unitUI, speedUI, gearUI;
    // Revs at full scale: the looked-at engine's maximum, taken each frame (a dial reaching far
    // past what the engine can do would leave the needle in its lower half).
    float maxRpm = 10000;
    float maxRpmAngle = 315;
    float zeroRpmAngle = 225;
    bool isMetric = true;
    // Makes one axle button (a Button with a Text on it or a child) under the given parent.
    std::function<SceneObject*(Scene&, SceneObject* parent)> transaxleButtonPrefab;
    Ref<SceneObject> canvas;
    std::vector<Ref<SceneObject>> transaxleButtons;
    // The orbit camera to follow; empty: the one on the object tagged "MainCamera".
    Ref<CameraDefault> orbitCamera;
    // The drive-aid toggles; each shows its state ("ABS ON" in the on colour, "ABS OFF" in the
    // off colour) on its first text and its image.
    Ref<SceneObject> absToggle, awdToggle;
    Color toggleOnColor{0.2f, 0.75f, 0.3f, 1};
    Color toggleOffColor{0.22f, 0.25f, 0.3f, 0.9f};

    static inline const std::array<const char*, 22> gears{"R", "N", "1", "2", "3", "4", "5", "6", "7", "8", "9",
                                                          "10", "11", "12", "13", "14", "15", "16", "17", "18", "19", "20"};

    static void DeclareOperations(Operations<GUIController>& ops);
    void ToggleAbs(int ignored);
    void ToggleAwd(int ignored);
    void levelReset();
    void ToggleAxle(int axle);

    void OnStart() override;
    void OnFrame() override;

    int Speed() const { return speed; }
    float Rpm() const { return rpm; }
    // The needle's angle for a rev count, with this component's settings; revs outside the
    // scale hold the needle at its end.
    float NeedleAngle(float revs) const;
    static int SpeedFor(float metresPerSecond, bool metric);

private:
    SceneObject* LookedAt();
    CarController* Model() const;
    void InitButtons();
    void SetMeter();
    void SetSpeed(float kmh);
    void SetGear(int gearIndex);
    void ShowToggles(const CarController& car);

    Ref<SceneObject> vehicle, oldVehicle;
    Ref<CameraDefault> taggedOrbit_;  // the main camera's orbit, kept so frames need not search
    int speed = 0;
    int gear = 0;
    std::string gearText;
    float rpm = 0;
    float targetRpm = 0;
};

}  // namespace pg
