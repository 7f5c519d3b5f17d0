#include "engine/platform/UrlOpener.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace pg {

UrlAction DesktopUrlAction(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos) return UrlAction::LogOnly;
    std::string scheme = url.substr(0, colon);
    for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    bool web = (scheme == "http" || scheme == "https") && url.compare(colon, 3, "://") == 0 && url.size() > colon + 3;
    return web && Application::IsAllowedUrl(url) ? UrlAction::Open : UrlAction::LogOnly;
}

bool LaunchDetached(const std::string& program, const std::string& url) {
    // Everything the children touch is made before forking: between fork and exec only
    // async-signal-safe calls are allowed (the audio thread may hold the allocator's lock).
    std::string prog = program, arg = url;
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t child = fork();
    if (child < 0) {
        Log::Warn(std::string("cannot open link: fork failed: ") + std::strerror(errno));
        return false;
    }
    if (child == 0) {
        // A grandchild runs the program so that the game never has to reap it.
        pid_t grandchild = fork();
        if (grandchild == 0) {
            execvp(argv[0], argv);
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Log::Warn("cannot open link: could not start " + program);
        return false;
    }
    return true;
}

void InstallDesktopUrlOpener(const std::string& program) {
    Application::SetUrlOpener([program](const std::string& url) {
        if (DesktopUrlAction(url) == UrlAction::LogOnly) {
            Log::Info("no handler on the desktop for link, not opened: " + url);
            return;
        }
        LaunchDetached(program, url);
    });
}

}  // namespace pg
