#pragma once
namespace pg {
// Adds the game's own keys to the script driver's dump.
void RegisterGameDump();
}
