#pragma once
namespace pg {
// The dump's `vehicle` key: the driven wheeled machine's speeds, gear, engine and input record.
void RegisterVehicleDump();
}
