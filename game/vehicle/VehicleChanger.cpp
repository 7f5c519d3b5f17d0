/*
 * Each frame compares the tagged machines with the orbit camera's target and enables and unmutes
 * just the one that matches, then lets a click choose a new target. The choice is made after the
 * loop, so the machines switch over on the next frame.
 */
#include "game/vehicle/VehicleChanger.h"

#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "game/vehicle/CameraDefault.h"
#include "game/vehicle/CarController.h"

namespace pg {

void VehicleChanger::OnFrame() {
    // Gathered anew each frame, since the raw pointers could outlive a destroyed machine.
    vehicles = SceneObject::FindObjectsWithTag("Vehicle");
    Camera* cam = Camera::Main();
    CameraDefault* orbit = cam ? cam->GetComponent<CameraDefault>() : nullptr;
    if (!orbit) return;
    for (SceneObject* v : vehicles) {
        bool looked = &v->transform == orbit->TargetLookAt();
        if (auto* car = v->GetComponent<CarController>()) car->SetEnabled(looked);
        if (auto* sound = v->GetComponent<AudioSource>()) sound->mute = !looked;
    }
    // A click on the interface (a dialog's dimmer, the advert card) is not a tap on the world.
    if ((Input::GetMouseButtonDown(1) || Input::GetMouseButtonDown(2)) && !EventSystem::Raycast(Input::MousePosition()).object) {
        Ray ray = cam->ScreenPointToRay(Input::MousePosition());
        if (Physics::Raycast(ray.origin, ray.direction, hit, kInfinity, kDefaultRaycastLayers) && hit.transform &&
            hit.transform->Owner().CompareTag("Vehicle"))
            orbit->SetTargetLookAt(hit.transform);
    }
}

}  // namespace pg
