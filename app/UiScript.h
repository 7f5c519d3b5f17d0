#pragma once
namespace pg {
// Adds the interface commands (click, press, release, drag, screen, expect text) and the
// `panels` dump key to the script driver.
void RegisterUiScript();
}  // namespace pg
