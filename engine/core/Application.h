#pragma once
// Quitting, the platform kind and opening links, for the current engine.
#include <functional>
#include <string>

namespace pg {

enum class RuntimePlatform { LinuxPlayer, Android, IPhonePlayer };

class Application {
public:
    static void Quit();
    static bool QuitRequested();
    static RuntimePlatform Platform();
    static void SetPlatform(RuntimePlatform p);
    static bool IsMobilePlatform();

    // Only http, https and market links are opened, never through a shell.
    // Returns false (with a log line) for anything else.
    static bool OpenURL(const std::string& url);
    // The desktop layer installs a real opener; by default links are only logged.
    using UrlOpener = std::function<void(const std::string& url)>;
    static void SetUrlOpener(UrlOpener opener);
    static bool IsAllowedUrl(const std::string& url);
};

}  // namespace pg
