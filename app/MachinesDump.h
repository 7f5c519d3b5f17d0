#pragma once
namespace pg {
// The script driver's `excavator`, `dumperBody` and `terrain` dump keys, and `expect value`.
void RegisterMachinesDump();
}
