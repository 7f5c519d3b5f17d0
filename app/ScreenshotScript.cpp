/*
 * Registers the command that asks the current renderer to write a picture, turning a missing
 * renderer or a failed write into a script failure.
 */
#include "app/ScreenshotScript.h"

#include "app/ScriptDriver.h"
#include "engine/render/RenderBackend.h"

namespace pg {

void RegisterScreenshotCommand() {
    ScriptDriver::AddCommand(
        "screenshot",
        {[](const std::vector<std::string>& a) -> std::string {
             if (a.size() != 1 || a[0].empty()) return "usage: screenshot FILE";
             return "";
         },
         [](ScriptDriver&, const ScriptCommand& c) -> std::string {
             // Looked up when the line runs, not when the script is parsed.
             RenderBackend* r = RenderBackend::Current();
             if (!r) return "no renderer: nothing to take a picture of";
             std::string error;
             if (!r->Screenshot(c.args[0], error)) return error;
             return "";
         }});
}

}  // namespace pg
