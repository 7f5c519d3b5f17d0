#pragma once
// Picks the game camera's view: far follow (0), near follow (1) or orbit (2). Every machine
// activation shows the far follow view on that machine's "campos" point.
#include "engine/core/SceneObject.h"

namespace pg {

class FollowCamera;
class CameraDefault;

class CameraControler : public Behaviour {
    PG_COMPONENT(CameraControler)
public:
    FollowCamera* cam = nullptr;
    CameraDefault* orbitCam = nullptr;
    Ref<SceneObject> playerCamPos;
    int count = 0;

    void OnEnable() override;
    void OnDisable() override;

    void DefaultCameraPos(SceneObject* machine);
    void CameraPos(int view);
    void ChangeCamera();

    static void DeclareOperations(Operations<CameraControler>& ops) {
        ops.Add("DefaultCameraPos", &CameraControler::DefaultCameraPos);
        ops.Add("CameraPos", &CameraControler::CameraPos);
        ops.Add("ChangeCamera", &CameraControler::ChangeCamera);
    }
};

}  // namespace pg
