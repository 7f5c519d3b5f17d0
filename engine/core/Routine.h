#pragma once
// Routines: C++20 coroutines that resume after a wait. Start them with Behaviour::StartRoutine.
//
//   Routine Blink() { while (true) { Toggle(); co_await WaitSeconds(0.5f); } }
//   StartRoutine(Blink());
#include <coroutine>
#include <functional>

namespace pg {

struct RoutineWait {
    enum class Kind { None, GameTime, RealTime, NextFrame, Until };
    Kind kind = Kind::None;
    double until = 0;  // game or real time
    long frame = 0;    // frame of the suspension (NextFrame)
    std::function<bool()> predicate;
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        bool failed = false;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = o.handle_;
            o.handle_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    Handle handle_;
};

namespace detail {
struct WaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};
void SetWait(Routine::Handle h, RoutineWait w);
}  // namespace detail

// Waits this many seconds of game time (stands still at time scale 0).
struct WaitSeconds : detail::WaitBase {
    double seconds;
    explicit WaitSeconds(double s) : seconds(s) {}
    void await_suspend(Routine::Handle h) const;
};
// Waits this many seconds of real time.
struct WaitRealSeconds : detail::WaitBase {
    double seconds;
    explicit WaitRealSeconds(double s) : seconds(s) {}
    void await_suspend(Routine::Handle h) const;
};
struct NextFrame : detail::WaitBase {
    void await_suspend(Routine::Handle h) const;
};
// Resumes in the first frame where the predicate holds (checked once per frame).
struct WaitUntil : detail::WaitBase {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    void await_suspend(Routine::Handle h) const;
};

}  // namespace pg
