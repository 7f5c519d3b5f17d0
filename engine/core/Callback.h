#pragma once
// A call into a component's method, or into a free function. One bound to an object is dropped,
// not called, once that object is gone (its scene unloaded while an event or an advert was
// pending). Two bindings of the same method on the same object are equal, so a handler made
// again can unsubscribe the first; a free callback equals only its own copies.
#include <functional>
#include <memory>
#include <utility>

#include "engine/core/Ref.h"

namespace pg {

template <typename... Args>
class Callback {
public:
    using Function = std::function<void(Args...)>;

    Callback() = default;
    Callback(std::nullptr_t) {}

    // A method of an object: Callback<bool>::Of<&HUDButtons::OnVideoClosed>(this).
    template <auto Method, typename T>
    static Callback Of(T* target) {
        Callback c = Bound(target, [target](Args... a) { (target->*Method)(a...); });
        c.target_ = target;
        c.key_ = &MethodTag<Method>::id;
        return c;
    }
    // Runs `fn` only while `owner` lives.
    static Callback Bound(const Object* owner, Function fn) {
        Callback c = Free(std::move(fn));
        c.target_ = owner;
        c.bound_ = owner != nullptr;
        if (owner) c.alive_ = owner->Watch();
        return c;
    }
    // Tied to no object (static code).
    static Callback Free(Function fn) {
        Callback c;
        if (fn) c.fn_ = std::make_shared<const Function>(std::move(fn));
        c.key_ = c.fn_.get();
        return c;
    }

    // A callback was given.
    explicit operator bool() const { return fn_ != nullptr; }
    // Given, and its object (if bound) still lives.
    bool Live() const { return fn_ && !(bound_ && alive_.expired()); }
    // Given, but its object is gone.
    bool Dropped() const { return fn_ && bound_ && alive_.expired(); }

    // Calls it if it is live; returns whether it ran.
    bool operator()(Args... a) const {
        if (!Live()) return false;
        // Held while it runs: the call may replace the very hook that holds this callback.
        std::shared_ptr<const Function> fn = fn_;
        (*fn)(a...);
        return true;
    }

    bool operator==(const Callback& o) const { return target_ == o.target_ && key_ == o.key_; }

private:
    template <auto M>
    struct MethodTag {
        static constexpr char id = 0;
    };
    const void* target_ = nullptr;
    // The method for Of, else the function's own identity.
    const void* key_ = nullptr;
    bool bound_ = false;
    std::weak_ptr<const int> alive_;
    std::shared_ptr<const Function> fn_;
};

}  // namespace pg
