#include "game/machines/DumperToolWorking.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/input/VirtualAxes.h"
#include "game/levelflow/EventManager.h"
#include "game/levelflow/LevelManager.h"
#include "game/machines/MachineAds.h"

namespace pg {

void DumperToolWorking::DeclareOperations(Operations<DumperToolWorking>& ops) {
    ops.Add("LevelComplete", &DumperToolWorking::LevelComplete);
}

void DumperToolWorking::OnStart() { FollowBody(); }

// The ram turns about its pivot and stretches so that its far end stays on its pin under the
// body at every tip angle; turned on its own it would stand up as a post beside the body.
void DumperToolWorking::FollowBody() {
    SceneObject* body = dumperBack.Get();
    SceneObject* bar = dumperBackBar.Get();
    if (!body || !bar || dumperBackBarLength <= 0) return;
    Transform& t = bar->transform;
    Vec3 pin = body->transform.TransformPoint(dumperBackBarPin);
    if (Transform* p = t.Parent()) pin = p->InverseTransformPoint(pin);
    Vec3 e = t.LocalEulerAngles();
    // In the frame of the bar's own yaw, where it turns about x only.
    Vec3 d = Quat::Euler(0, e.y, 0).Inverse() * (pin - t.LocalPosition());
    float length = std::sqrt(d.y * d.y + d.z * d.z);
    if (length < 1e-4f) return;
    t.SetLocalEulerAngles({std::atan2(d.y, -d.z) * kRad2Deg, e.y, 0});
    Vec3 s = t.LocalScale();
    t.SetLocalScale({s.x, s.y, length / dumperBackBarLength});
}

void DumperToolWorking::OnFrame() {
    if (!Owner().CompareTag("Vehicle")) return;
    float v = VirtualAxes::GetAxis("Vertical1");
    float dt = Time::DeltaTime();
    SceneObject* body = dumperBack.Get();
    if (body) {
        Vec3 e = body->transform.LocalEulerAngles();
        body->transform.SetLocalEulerAngles({std::clamp(e.x + dumperBackSpeed * dt * v, 0.0f, kBodyMax), e.y, 0});
    }
    if (!body) return;
    FollowBody();
    float a = body->transform.LocalEulerAngles().x;
    SceneObject* sand = dumperSand.Get();
    SceneObject* stones = DumperStones.Get();
    bool sandIn = sand && sand->ActiveSelf();
    bool stonesIn = stones && stones->ActiveSelf();
    if (a >= kTipAngle && !ActivateParticles && (sandIn || stonesIn)) {
        ActivateParticles = true;
        if (SceneObject* p = dumperParticles.Get()) p->SetActive(true);
        if (sandIn) {
            StartRoutine(Unload());
            return;
        }
        LevelManager::dumperTasks += 1;
        if (LevelManager::dumperTasks + LevelManager::excavatorTasks >= LevelManager::totalTasks) {
            CallLater("LevelComplete", 4.0f);
        } else if (a >= 30.0f) {
            // A tip already steep in its first frame past 20 degrees, short of the total.
            EventManager::GameFailEvent.Raise();
            MachineAds::s_ShowInterstitial(0.5f);
        }
    } else if (a < kTipAngle && ActivateParticles) {
        ActivateParticles = false;
        if (SceneObject* p = dumperParticles.Get()) p->SetActive(false);
    }
}

Routine DumperToolWorking::Unload() {
    co_await WaitSeconds(0.01);
    fillingSpeedCounter = -0.01f;
    counter -= 0.01f;
    ++unloadSteps;
    if (SceneObject* sand = dumperSand.Get()) {
        Vec3 s = sand->transform.LocalScale();
        // Sand that has drained already stays flat; a negative scale would turn it inside out.
        s.y = std::max(0.0f, s.y + fillingSpeedCounter);
        sand->transform.SetLocalScale(s);
    }
    if (counter > 0.3f) {
        StartRoutine(Unload());
        co_return;
    }
    counter = 1;
    StopAllRoutines();
    LevelManager::dumperTasks += 1;
    if (LevelManager::dumperTasks + LevelManager::excavatorTasks < LevelManager::totalTasks) {
        EventManager::GameFailEvent.Raise();
        MachineAds::s_ShowInterstitial(0.5f);
    } else {
        CallLater("LevelComplete", 4.0f);
    }
}

void DumperToolWorking::LevelComplete() {
    EventManager::GameCompleteEvent.Raise();
    MachineAds::s_ShowInterstitial(0.5f);
}

}  // namespace pg
