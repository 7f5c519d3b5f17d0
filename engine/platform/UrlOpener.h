#pragma once
// Opening links on the desktop: http and https go to the desktop's browser through xdg-open,
// started directly (fork and exec, never a shell), so nothing in a link can become a command.
// Other schemes (the store's market: links) have nowhere to go on a desktop and are logged.
#include <string>

namespace pg {

enum class UrlAction { Open, LogOnly };
UrlAction DesktopUrlAction(const std::string& url);

// Starts `program url` detached from the game. False, with a log line, when it cannot start.
bool LaunchDetached(const std::string& program, const std::string& url);

// Installs the desktop opener into Application::OpenURL. `program` is xdg-open in the game.
void InstallDesktopUrlOpener(const std::string& program = "xdg-open");

}  // namespace pg
