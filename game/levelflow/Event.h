#pragma once
// A multicast event of the hub. A handler is (component, method); two bindings of the same method
// on the same object are equal.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"

namespace pg {

template <typename... Args>
class Event {
public:
    class Handler {
    public:
        template <auto Method, typename T>
        static Handler Of(T* target) {
            Handler h;
            h.target_ = target;
            h.method_ = &MethodTag<Method>::id;
            h.alive_ = static_cast<const Object*>(target)->Watch();
            h.call_ = [target](Args... args) { (target->*Method)(args...); };
            return h;
        }
        bool operator==(const Handler& o) const { return target_ == o.target_ && method_ == o.method_; }
        const void* Target() const { return target_; }

    private:
        friend class Event;
        template <auto M>
        struct MethodTag {
            static constexpr char id = 0;
        };
        const void* target_ = nullptr;
        const void* method_ = nullptr;
        std::weak_ptr<const int> alive_;
        std::function<void(Args...)> call_;
    };

    // Appends without any test: a handler subscribed twice is called twice.
    void Subscribe(const Handler& h) { handlers_.push_back(h); }
    // Removes the most recently added equal entry; an unknown handler changes nothing.
    void Unsubscribe(const Handler& h) {
        auto it = std::find(handlers_.rbegin(), handlers_.rend(), h);
        if (it != handlers_.rend()) handlers_.erase(std::next(it).base());
    }
    // Calls a snapshot of the list in subscription order; changes made by handlers count from the
    // next raise on.
    void Raise(Args... args) const {
        if (handlers_.empty()) return;
        std::vector<Handler> snapshot = handlers_;
        for (const Handler& h : snapshot) {
            // A component that is already gone is never called back.
            if (h.alive_.expired()) continue;
            h.call_(args...);
        }
    }
    size_t Count() const { return handlers_.size(); }
    void Clear() { handlers_.clear(); }

private:
    std::vector<Handler> handlers_;
};

}  // namespace pg
