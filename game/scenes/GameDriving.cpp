/*
 * Creates the driving controller and the main camera, whose follow and orbit views share one
 * object and are both handed to CameraControler.
 */
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/FollowCamera.h"
#include "game/scenes/Build.h"
#include "game/scenes/GameSceneParts.h"
#include "game/vehicle/CameraControler.h"
#include "game/vehicle/CameraDefault.h"
#include "game/vehicle/GameController.h"

namespace pg {

void BuildDrivingAndCameras(Scene& s) {
    s.Create("GameController")->AddComponent<GameController>();

    SceneObject* camObj = s.Create("Main Camera");
    // BuildGameInterface looks this tag up while it builds, so the camera has to be made before
    // it.
    camObj->SetTag("MainCamera");
    camObj->transform.SetPosition({0, 6, -50});
    auto* camera = camObj->AddComponent<Camera>();
    camera->fieldOfView = 60.0f;
    camera->farClipPlane = 1500.0f;
    camObj->AddComponent<AudioListener>();
    auto* follow = camObj->AddComponent<FollowCamera>();
    follow->distance = 10.0f;
    follow->height = 5.0f;
    auto* orbit = camObj->AddComponent<CameraDefault>();
    orbit->Distance = 8.0f;
    // Both views sit on the same object, so the orbit one starts disabled and leaves the follow
    // view in charge.
    orbit->SetEnabled(false);
    auto* controler = camObj->AddComponent<CameraControler>();
    controler->cam = follow;
    controler->orbitCam = orbit;
}

}  // namespace pg
