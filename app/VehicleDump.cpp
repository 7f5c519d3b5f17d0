/*
 * Lets scripts read and check the figures of the machine being driven, through one command,
 * `expect vehicle`, and one dump section, `vehicle`. Both look the car up afresh through DrivenCar
 * on each use, so no pointer is kept between frames. The command has two halves: a check that
 * rejects bad arguments, and a run that reads the live car through Field.
 */
#include "app/VehicleDump.h"

#include <cmath>
#include <optional>
#include <string>

#include "app/ScriptDriver.h"
#include "game/vehicle/CarController.h"

namespace pg {

namespace {
// The machine the player drives: tagged "Vehicle" with a running vehicle model.
CarController* DrivenCar() {
    for (SceneObject* o : SceneObject::FindObjectsWithTag("Vehicle"))
        if (auto* car = o->GetComponent<CarController>())
            if (car->IsLive()) return car;
    return nullptr;
}
// A number the dump shows for the driven machine, by its dump key.
std::optional<double> Field(const CarController& c, const std::string& key) {
    // These keys match the ones the dump section writes, so a new figure has to be added in both
    // places.
    if (key == "speed") return c.speed;
    if (key == "velocity") return c.velocity;
    if (key == "gear") return c.transmission.gear;
    if (key == "rpm") return c.engine.currentRpm;
    if (key == "brake") return c.brake ? 1 : 0;
    if (key == "awd") return c.awd ? 1 : 0;
    if (key == "abs") return c.abs ? 1 : 0;
    if (key == "yAxis") return c.inputs.yAxis;
    if (key == "xAxis") return c.inputs.xAxis;
    if (key == "direction") return c.inputs.direction;
    return std::nullopt;
}

}  // namespace

void RegisterVehicleDump() {
    // expect vehicle KEY MIN MAX : a number of the driven machine lies within [MIN, MAX]
    // (booleans read as 0 and 1).
    ScriptDriver::AddCommand(
        "expect vehicle",
        {[](const std::vector<std::string>& a) -> std::string {
             if (a.size() != 3) return "usage: expect vehicle KEY MIN MAX";
             // A default-built car serves only to test the key's name, so a misspelt key is caught
             // without any driven machine.
             CarController probe;
             if (!Field(probe, a[0])) return "unknown vehicle key " + a[0];
             if (!ScriptDriver::Number(a[1]) || !ScriptDriver::Number(a[2])) return "expect vehicle: MIN and MAX must be numbers";
             return "";
         },
         [](ScriptDriver&, const ScriptCommand& c) -> std::string {
             CarController* car = DrivenCar();
             if (!car) return "no driven wheeled machine";
             // Arguments sit one place later here than in the check: KEY is args[1], not a[0]. The
             // check has already accepted the key and both numbers, which is why the results are
             // dereferenced untested.
             double v = *Field(*car, c.args[1]);
             double lo = *ScriptDriver::Number(c.args[2]), hi = *ScriptDriver::Number(c.args[3]);
             // Both ends count as inside: with `gear 1 3`, gears 1 and 3 pass and 4 fails.
             if (v < lo || v > hi)
                 return "vehicle " + c.args[1] + " is " + std::to_string(v) + ", expected " + c.args[2] + " to " + c.args[3];
             return "";
         }});
    ScriptDriver::AddDumpSection("vehicle", [](JsonWriter& j) {
        CarController* car = DrivenCar();
        if (!car) {
            j.Null();
            return;
        }
        j.BeginObject();
        j.Key("name").Value(car->Owner().Name());
        j.Key("speed").Value(car->speed);
        j.Key("velocity").Value(car->velocity);
        j.Key("gear").Value(car->transmission.gear);
        j.Key("rpm").Value(car->engine.currentRpm);
        j.Key("brake").Value(car->brake);
        j.Key("awd").Value(car->awd);
        j.Key("abs").Value(car->abs);
        j.Key("yAxis").Value(car->inputs.yAxis);
        j.Key("xAxis").Value(car->inputs.xAxis);
        j.Key("direction").Value(car->inputs.direction);
        j.EndObject();
    });
}

}  // namespace pg
