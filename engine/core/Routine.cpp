/*
 * Turns each co_await into a RoutineWait stored in the coroutine's own promise, and an escaping
 * exception into a log line and a failed flag.
 */
#include "engine/core/Routine.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace pg {

void Routine::promise_type::unhandled_exception() {
    failed = true;
    try {
        // Rethrown so the handlers below can see its type; neither lets it out, so the coroutine
        // still reaches its final suspend.
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("routine failed: ") + e.what());
    } catch (...) {
        Log::Error("routine failed");
    }
}

namespace detail {
void SetWait(Routine::Handle h, RoutineWait w) { h.promise().wait = std::move(w); }
}  // namespace detail

void WaitSeconds::await_suspend(Routine::Handle h) const {
    // The deadline is absolute: 0.5 seconds awaited at game time 10 stores 10.5.
    detail::SetWait(h, {RoutineWait::Kind::GameTime, Time::Now() + seconds, Time::FrameCount(), {}});
}
void WaitRealSeconds::await_suspend(Routine::Handle h) const {
    detail::SetWait(h, {RoutineWait::Kind::RealTime, Time::RealtimeSinceStartup() + seconds, Time::FrameCount(), {}});
}
void NextFrame::await_suspend(Routine::Handle h) const {
    detail::SetWait(h, {RoutineWait::Kind::NextFrame, 0, Time::FrameCount(), {}});
}
void WaitUntil::await_suspend(Routine::Handle h) const {
    detail::SetWait(h, {RoutineWait::Kind::Until, 0, Time::FrameCount(), predicate});
}

}  // namespace pg
