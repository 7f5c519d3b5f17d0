#pragma once
// Hands an advert's outcome to whoever asked for it. A receiver that went away while the advert
// was on screen (its scene unloaded) is not called; the log says so.
#include <utility>

#include "engine/core/Callback.h"
#include "engine/core/Log.h"

namespace pg {

template <typename... Args, typename... Given>
void DeliverAdOutcome(const Callback<Args...>& callback, Given&&... outcome) {
    if (callback.Dropped()) {
        Log::Info("advert outcome dropped: its receiver is gone");
        return;
    }
    callback(std::forward<Given>(outcome)...);
}

}  // namespace pg
