#include "game/machines/ExcavatorTasks.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/levelflow/EventManager.h"
#include "game/levelflow/LevelManager.h"
#include "game/machines/ExcavatorScript.h"
#include "game/machines/MachineAds.h"

namespace pg {

bool LevelStartPlace(RevivePlace& place) {
    SceneObject* lm = SceneObject::Find("LevelManager");
    auto* levels = lm ? lm->GetComponent<LevelManager>() : nullptr;
    if (!levels) return false;
    int i = levels->ActiveLevelObject();
    Transform* level = i >= 0 ? lm->transform.GetChild(i) : nullptr;
    Transform* start = level ? level->Find("vehiclepos") : nullptr;
    if (!start) return false;
    place = {start->Position(), start->Rotation()};
    return true;
}

void ExcavatorTasks::OnEnable() {
    EventManager::ReviveEvent2.Subscribe(Event<>::Handler::Of<&ExcavatorTasks::ReviveTruckPos2>(this));
}

void ExcavatorTasks::OnDisable() {
    EventManager::ReviveEvent2.Unsubscribe(Event<>::Handler::Of<&ExcavatorTasks::ReviveTruckPos2>(this));
}

void ExcavatorTasks::OnStart() {
    // The scene builds its camera after the machines: find it when none was set.
    if (!camPosition) camPosition = SceneObject::FindWithTag("MainCamera");
    if (SceneObject* car = carPosition.Get()) startPlace_ = {car->transform.Position(), car->transform.Rotation()};
}

void ExcavatorTasks::OnTriggerEnter(Collider& other) {
    SceneObject& zone = other.Owner();
    if (zone.CompareTag("parking")) {
        zone.SetActive(false);
        EventManager::GameCompleteEvent.Raise();
        MachineAds::s_ShowInterstitial(0.5f);
    }
    if (zone.CompareTag("water")) {
        // On tracks it is in when they are, not when the bucket dips in; once in, the arm moving
        // in and out of the water is no new entry.
        auto* tracks = GetComponent<ExcavatorScript>();
        if (!tracks) {
            Drown();
        } else if (!tracks->inWater) {
            if (tracks->TracksIn(other))
                Drown();
            else
                wading_.push_back(&other);
        }
    }
    if (zone.CompareTag("Rescue")) {
        SceneObject* car = carPosition.Get();
        SceneObject* cam = camPosition.Get();
        RecordRescuePosition(car ? &car->transform : nullptr, cam ? &cam->transform : nullptr);
    }
}

void ExcavatorTasks::OnTriggerStay(Collider& other) {
    auto at = std::find_if(wading_.begin(), wading_.end(), [&](const Ref<Collider>& z) { return z.Get() == &other; });
    if (at == wading_.end()) return;
    auto* tracks = GetComponent<ExcavatorScript>();
    if (tracks && !tracks->TracksIn(other)) return;
    wading_.erase(at);
    Drown();
}

void ExcavatorTasks::OnTriggerExit(Collider& other) {
    std::erase_if(wading_, [&](const Ref<Collider>& z) { return !z || z.Get() == &other; });
}

void ExcavatorTasks::Drown() {
    wading_.clear();
    if (auto* body = GetComponent<RigidBody>()) body->SetKinematic(true);
    if (auto* tracks = GetComponent<ExcavatorScript>()) tracks->inWater = true;
    AudioListener::SetVolume(0.0f);
    EventManager::RescueEvent.Raise(true);
}

void RecordCheckpoint(Transform* car, Transform* cam, Vec3& position, Vec3& rotation, Vec3& camPosition,
                      bool& recorded) {
    if (car) {
        position = car->LocalPosition();
        rotation = car->LocalEulerAngles();
        recorded = true;
    }
    if (cam) camPosition = cam->LocalPosition();
}

void PlaceRevived(SceneObject* car, SceneObject* cam, bool recorded, Vec3 position, Vec3 rotation, Vec3 camPosition,
                  RevivePlace start) {
    if (recorded) {
        if (car) {
            car->transform.SetLocalPosition(position);
            car->transform.SetLocalEulerAngles(rotation);
        }
        if (cam) cam->transform.SetLocalPosition(camPosition);
    } else if (car) {
        // No checkpoint yet: the level's start rather than the parent's origin, which may lie
        // under the ground or in the water. The camera follows the machine from there.
        LevelStartPlace(start);
        car->transform.SetPosition(start.position);
        car->transform.SetRotation(start.rotation);
        Log::Info("revived at the level's start: no checkpoint was reached");
    }
}

void ExcavatorTasks::RecordRescuePosition(Transform* car, Transform* cam) {
    RecordCheckpoint(car, cam, rescuePosition, rescueRotation, RecordCamPosition, hasRescuePoint);
}

void ExcavatorTasks::ReviveTruckPos2() {
    PlaceRevived(carPosition.Get(), camPosition.Get(), hasRescuePoint, rescuePosition, rescueRotation,
                 RecordCamPosition, startPlace_);
    // A machine on tracks stays kinematic: its tracks carry it, and they do again from here.
    auto* tracks = GetComponent<ExcavatorScript>();
    if (tracks) tracks->inWater = false;
    if (auto* body = GetComponent<RigidBody>()) body->SetKinematic(tracks != nullptr);
}

}  // namespace pg
