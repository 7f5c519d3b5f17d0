#pragma once
// The steps that build the game scene, one file each so every subsystem owns its part.
// They run in this order, which is also the order in which the scene enables its components.
#include "engine/core/Scene.h"

namespace pg {

void BuildMap(Scene& s);       // GameMap.cpp: the ground
void BuildLevels(Scene& s);    // GameLevels.cpp: LevelManager and the ten level objects
void BuildMachines(Scene& s);  // GameMachines.cpp: VehicleManager with the truck and the excavator
void BuildDrivingAndCameras(Scene& s);  // GameDriving.cpp: driving controls and the main camera
void BuildManagers(Scene& s);  // GameMachines.cpp: end-of-level bookkeeping (before the interface)
void BuildGameInterface(Scene& s);  // GameInterface.cpp: the HUD, the maps and every dialog

// Machine builders, each owned by its machine's subsystem.
SceneObject* BuildDumperTruck(Scene& s, SceneObject* parent, Vec3 position);  // DumperTruckBuild.cpp
SceneObject* BuildExcavator(Scene& s, SceneObject* parent, Vec3 position);    // ExcavatorBuild.cpp
// The parts every machine root carries: "campos" with its far and near points, "VMapPoint" with
// an inactive marker. The far point is what the default view looks at, relative to "campos"; the
// view looks along the far point's heading, turned by `farYaw` degrees from the machine's.
void AddMachineViewPoints(Scene& s, SceneObject* machine, float cameraHeight, Vec3 farPoint = {0, 1.0f, 0},
                          float farYaw = 0);

}  // namespace pg
