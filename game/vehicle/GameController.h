#pragma once
// Receives the on-screen driving controls and writes them into the input record of the machine
// that became active last. Each frame it also writes the chosen steering source: the wheel in
// wheel mode, the device's tilt in tilt mode unless a steering control is held, otherwise what
// the steering buttons last wrote.
#include "engine/core/SceneObject.h"

namespace pg {

class CarController;

class GameController : public Behaviour {
    PG_COMPONENT(GameController)
public:
    Ref<CarController> carControls;

    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

    void SetVehicleControls(SceneObject* machine);

    void RacePressed();
    void RaceRelease();
    void ReversePressed();
    void ReverseRelease();
    void BreakPressed();
    void BreakReleased();
    void LeftTurn();
    void RightTurn();
    void Turnreleased();
    void Restart();

    static void DeclareOperations(Operations<GameController>& ops) {
        ops.Add("SetVehicleControls", &GameController::SetVehicleControls);
        ops.Add("RacePressed", &GameController::RacePressed);
        ops.Add("RaceRelease", &GameController::RaceRelease);
        ops.Add("ReversePressed", &GameController::ReversePressed);
        ops.Add("ReverseRelease", &GameController::ReverseRelease);
        ops.Add("BreakPressed", &GameController::BreakPressed);
        ops.Add("BreakReleased", &GameController::BreakReleased);
        ops.Add("LeftTurn", &GameController::LeftTurn);
        ops.Add("RightTurn", &GameController::RightTurn);
        ops.Add("Turnreleased", &GameController::Turnreleased);
        ops.Add("Restart", &GameController::Restart);
    }

private:
    bool turnHeld_ = false;
};

}  // namespace pg
