/*
 * Switches the view between a follow camera and an orbit camera by enabling one and disabling the
 * other. A vehicle switch event brings in the new machine, whose "campos" child is stored as the
 * anchor and shown in view 0. Later view changes reuse that stored anchor, so they need no machine
 * passed in.
 */
#include "game/vehicle/CameraControler.h"

#include "engine/core/Log.h"
#include "engine/render/FollowCamera.h"
#include "game/levelflow/EventManager.h"
#include "game/vehicle/CameraDefault.h"

namespace pg {

using SwitchHandler = Event<SceneObject*>::Handler;

void CameraControler::OnEnable() {
    EventManager::SwitchVehicleControlsEvent.Subscribe(SwitchHandler::Of<&CameraControler::DefaultCameraPos>(this));
}

void CameraControler::OnDisable() {
    EventManager::SwitchVehicleControlsEvent.Unsubscribe(SwitchHandler::Of<&CameraControler::DefaultCameraPos>(this));
}

void CameraControler::DefaultCameraPos(SceneObject* machine) {
    if (!machine) return;
    Log::Info("player name : " + machine->Name());
    Transform* campos = machine->transform.Find("campos");
    if (!campos) return;
    playerCamPos = &campos->Owner();
    // The orbit camera circles the same child that view 0 follows.
    if (orbitCam) orbitCam->SetTargetLookAt(campos->GetChild(0));
    CameraPos(0);
}

void CameraControler::CameraPos(int view) {
    if (cam) {
        if (view == 1) {
            cam->distance = 1;
            cam->height = 0.1f;
        } else {
            cam->distance = 10;
            cam->height = 5;
        }
    }
    if (view <= 1) {
        // The view number doubles as the child index, so "campos" needs children 0 and 1.
        SceneObject* campos = playerCamPos.Get();
        if (cam) {
            // No machine yet: the follow camera keeps its target.
            if (campos) cam->SetTarget(campos->transform.GetChild(view));
            cam->SetEnabled(true);
        }
        if (orbitCam) orbitCam->SetEnabled(false);
    } else {
        if (cam) cam->SetEnabled(false);
        if (orbitCam) orbitCam->SetEnabled(true);
    }
}

void CameraControler::ChangeCamera() {
    // Cycles 0, 1, 2, 0: from 2 the next value would be 3, which wraps to 0.
    count = count + 1 > 2 ? 0 : count + 1;
    CameraPos(count);
}

}  // namespace pg
