/*
 * Turns a message into one prefixed line, keeps it in a bounded history, optionally echoes it to
 * stderr and hands it to the registered callbacks. Info, Warn and Error all go through Write, and
 * one mutex guards the shared state. LogCapture registers itself as such a callback for its
 * lifetime and gathers lines under a mutex of its own.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <map>

namespace pg {
namespace {
struct LogState {
    std::mutex mutex;
    std::deque<std::string> recent;
    std::map<int, Log::Sink> sinks;
    int nextId = 1;
    bool echo = true;
};
LogState& State() {
    // Built on first use, so code that logs during static initialization finds it ready.
    static LogState s;
    return s;
}
constexpr size_t kRecentMax = 200;
}  // namespace

void Log::Info(const std::string& line) { Write("", line); }
void Log::Warn(const std::string& line) { Write("warning: ", line); }
void Log::Error(const std::string& line) { Write("error: ", line); }

void Log::Write(const char* level, const std::string& line) {
    std::string full = std::string(level) + line;
    std::vector<Sink> sinks;
    {
        LogState& s = State();
        std::lock_guard lock(s.mutex);
        s.recent.push_back(full);
        while (s.recent.size() > kRecentMax) s.recent.pop_front();
        if (s.echo) std::fprintf(stderr, "%s\n", full.c_str());
        // The callbacks are copied here and run after the lock is released, so a sink may log or
        // add and remove sinks without deadlocking on this non-recursive mutex.
        for (auto& [id, sink] : s.sinks) sinks.push_back(sink);
    }
    for (auto& sink : sinks) sink(full);
}

std::vector<std::string> Log::Recent(size_t n) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // With 200 lines held and n = 50 this starts at 150; a larger n than the history returns the
    // whole of it.
    size_t start = s.recent.size() > n ? s.recent.size() - n : 0;
    return {s.recent.begin() + static_cast<long>(start), s.recent.end()};
}

void Log::SetEcho(bool toStderr) {
    std::lock_guard lock(State().mutex);
    State().echo = toStderr;
}

void Log::ClearRecent() {
    std::lock_guard lock(State().mutex);
    State().recent.clear();
}

int Log::AddSink(Sink sink) {
    std::lock_guard lock(State().mutex);
    // Ids count up from 1 and are not reused after removal.
    int id = State().nextId++;
    State().sinks[id] = std::move(sink);
    return id;
}

void Log::RemoveSink(int id) {
    std::lock_guard lock(State().mutex);
    State().sinks.erase(id);
}

LogCapture::LogCapture() {
    id_ = Log::AddSink([this](const std::string& line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
    });
}
LogCapture::~LogCapture() { Log::RemoveSink(id_); }

std::vector<std::string> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}
// Takes no lock itself, because Count locks the same non-recursive mutex.
bool LogCapture::Contains(const std::string& text) const { return Count(text) > 0; }
size_t LogCapture::Count(const std::string& text) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    // Counts matching lines, not occurrences: a line holding the text twice adds one.
    for (auto& l : lines_)
        if (l.find(text) != std::string::npos) ++n;
    return n;
}
void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace pg
