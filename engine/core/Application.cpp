#include "engine/core/Application.h"

#include <cctype>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace pg {

// Also reached from a signal handler, maybe before the engine exists or after it is gone: then
// there is no run to stop.
void Application::Quit() {
    if (Engine::Exists()) Engine::Get().RequestQuit();
}
bool Application::QuitRequested() { return Engine::Get().QuitRequested(); }
RuntimePlatform Application::Platform() { return Engine::Get().Platform(); }
void Application::SetPlatform(RuntimePlatform p) { Engine::Get().SetPlatform(p); }
bool Application::IsMobilePlatform() { return Platform() != RuntimePlatform::LinuxPlayer; }

bool Application::IsAllowedUrl(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https" && scheme != "market") return false;
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;  // no control characters, no embedded newlines
    return url.size() > colon + 1;
}

namespace {
// A refused link may carry newlines or escapes: it is logged with those spelled out, on one line.
std::string Printable(const std::string& s) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7f || c == '\\') {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}
}  // namespace

bool Application::OpenURL(const std::string& url) {
    if (!IsAllowedUrl(url)) {
        Log::Warn("refused to open link: " + Printable(url));
        return false;
    }
    Log::Info("open url: " + url);
    if (const UrlOpener& opener = Engine::Get().Opener()) opener(url);
    return true;
}

void Application::SetUrlOpener(UrlOpener opener) { Engine::Get().Opener() = std::move(opener); }

}  // namespace pg
