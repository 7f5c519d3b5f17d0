#pragma once
// A callback for an advert's outcome. Bound to a component it is dropped, not called, once that
// component is gone (its scene unloaded while the advert was on screen).
#include <functional>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace pg {

template <typename... Args>
class AdCallback {
public:
    AdCallback() = default;
    AdCallback(std::nullptr_t) {}
    // Bound to `owner`: `fn` runs only while the owner lives.
    AdCallback(Component* owner, std::function<void(Args...)> fn) : owner_(owner), bound_(owner != nullptr), fn_(std::move(fn)) {}

    // A method of a component: AdCallback<bool>::Of<&HUDButtons::OnVideoClosed>(this).
    template <auto Method, typename T>
    static AdCallback Of(T* obj) {
        return AdCallback(obj, [obj](Args... a) { (obj->*Method)(a...); });
    }
    // Not tied to any component (static code).
    static AdCallback Free(std::function<void(Args...)> fn) {
        AdCallback c;
        c.fn_ = std::move(fn);
        return c;
    }

    // "Set": a callback was given.
    explicit operator bool() const { return static_cast<bool>(fn_); }
    // Set, and its owner (if bound) still lives.
    bool Live() const { return fn_ && (!bound_ || owner_.Get() != nullptr); }

    // Runs it; a callback whose owner is gone is dropped with a log line. Returns whether it ran.
    bool operator()(Args... a) const {
        if (!fn_) return false;
        if (bound_ && !owner_.Get()) {
            Log::Info("advert outcome dropped: its receiver is gone");
            return false;
        }
        // A copy: the callback may replace the very hook that holds it.
        auto fn = fn_;
        fn(a...);
        return true;
    }

private:
    Ref<Component> owner_;
    bool bound_ = false;
    std::function<void(Args...)> fn_;
};

}  // namespace pg
