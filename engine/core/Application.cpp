#include "engine/core/Application.h"

#include <cctype>

#include "engine/core/Log.h"

namespace pg {
namespace {
struct AppState {
    bool quit = false;
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    Application::UrlOpener opener;
};
AppState& S() {
    static AppState s;
    return s;
}
}  // namespace

void Application::Quit() { S().quit = true; }
bool Application::QuitRequested() { return S().quit; }
RuntimePlatform Application::Platform() { return S().platform; }
void Application::SetPlatform(RuntimePlatform p) { S().platform = p; }
bool Application::IsMobilePlatform() { return S().platform != RuntimePlatform::LinuxPlayer; }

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
    if (S().opener) S().opener(url);
    return true;
}

void Application::SetUrlOpener(UrlOpener opener) { S().opener = std::move(opener); }

void Application::ResetForTests() {
    S().quit = false;
    S().platform = RuntimePlatform::LinuxPlayer;
}

}  // namespace pg
