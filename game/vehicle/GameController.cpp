/*
 * Turns button presses into values on the input record of the machine being driven. A vehicle
 * switch event chooses that machine, and the button methods then write to its record, which its
 * CarController reads in its physics step. In steering wheel or tilt mode, OnFrame also writes the
 * steering value every frame.
 */
#include "game/vehicle/GameController.h"

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "game/levelflow/EventManager.h"
#include "game/vehicle/CarController.h"
#include "game/vehicle/SteeringWheelScript.h"

namespace pg {

using SwitchHandler = Event<SceneObject*>::Handler;

void GameController::OnEnable() {
    EventManager::SwitchVehicleControlsEvent.Subscribe(SwitchHandler::Of<&GameController::SetVehicleControls>(this));
}

void GameController::OnDisable() {
    EventManager::SwitchVehicleControlsEvent.Unsubscribe(SwitchHandler::Of<&GameController::SetVehicleControls>(this));
}

void GameController::SetVehicleControls(SceneObject* machine) {
    // With no machine, or one without a CarController, the reference is cleared and button presses
    // change no vehicle.
    carControls = machine ? machine->GetComponent<CarController>() : nullptr;
}

namespace {
// Looked up again for each press, so no pointer to the inputs is kept across a vehicle switch.
Inputs* Target(Ref<CarController>& c) { return c.Get() ? &c.Get()->inputs : nullptr; }
}  // namespace

void GameController::RacePressed() {
    if (Inputs* i = Target(carControls)) i->yAxis = 1;
}
void GameController::RaceRelease() {
    // Either pedal's release zeroes the shared throttle, even if the other pedal is still down.
    if (Inputs* i = Target(carControls)) i->yAxis = 0;
}
void GameController::ReversePressed() {
    if (Inputs* i = Target(carControls)) i->yAxis = -1;
}
void GameController::ReverseRelease() {
    if (Inputs* i = Target(carControls)) i->yAxis = 0;
}
void GameController::BreakPressed() {
    if (Inputs* i = Target(carControls)) i->BreakPress = true;
}
void GameController::BreakReleased() {
    if (Inputs* i = Target(carControls)) i->BreakPress = false;
}
void GameController::LeftTurn() {
    // Set even with no machine, as it records the button and not the vehicle. It keeps tilt from
    // overwriting the held turn on the next frame.
    turnHeld_ = true;
    if (Inputs* i = Target(carControls)) i->xAxis = -1;
}
void GameController::RightTurn() {
    turnHeld_ = true;
    if (Inputs* i = Target(carControls)) i->xAxis = 1;
}
void GameController::Turnreleased() {
    turnHeld_ = false;
    if (Inputs* i = Target(carControls)) i->xAxis = 0;
}

// On the desktop the keys steer through the shown control, or through LeftTurn and RightTurn
// when none is shown (tilt mode), so nothing here overwrites what a held control wrote.
void GameController::OnFrame() {
    Inputs* i = Target(carControls);
    if (!i) return;
    // The steering wheel takes priority over tilt. With neither mode on, xAxis keeps what the turn
    // methods wrote.
    if (Constants::isSteeringWheel)
        i->xAxis = SteeringWheelScript::GetClampedValue();
    else if (Constants::isSteertilt && !turnHeld_)
        i->xAxis = mathf::Clamp(Input::Acceleration().x, -1.0f, 1.0f);
}
void GameController::Restart() { SceneManager::LoadScene(SceneManager::ActiveSceneIndex()); }

}  // namespace pg
