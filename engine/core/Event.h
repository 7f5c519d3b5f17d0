#pragma once
// A multicast event: an ordered list of callbacks, raised with the same arguments.
#include <algorithm>
#include <vector>

#include "engine/core/Callback.h"

namespace pg {

template <typename... Args>
class Event {
public:
    using Handler = Callback<Args...>;

    // Appends without any test: a handler subscribed twice is called twice.
    void Subscribe(const Handler& h) { handlers_.push_back(h); }
    // Removes the most recently added equal entry; an unknown handler changes nothing.
    void Unsubscribe(const Handler& h) {
        auto it = std::find(handlers_.rbegin(), handlers_.rend(), h);
        if (it != handlers_.rend()) handlers_.erase(std::next(it).base());
    }
    // Calls a snapshot of the list in subscription order; changes made by handlers count from the
    // next raise on. A handler whose object is already gone is skipped.
    void Raise(Args... args) const {
        if (handlers_.empty()) return;
        std::vector<Handler> snapshot = handlers_;
        for (const Handler& h : snapshot) h(args...);
    }
    size_t Count() const { return handlers_.size(); }
    void Clear() { handlers_.clear(); }

private:
    std::vector<Handler> handlers_;
};

}  // namespace pg
