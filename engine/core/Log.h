#pragma once
// The engine's log. Lines go to stderr and to a ring of recent lines; tests attach a capture.
#include <deque>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace pg {

class Log {
public:
    static void Info(const std::string& line);
    static void Warn(const std::string& line);
    static void Error(const std::string& line);

    // Builds a line from streamable parts: Log::Print("level num : ", n).
    template <typename... Parts>
    static void Print(const Parts&... parts) {
        std::ostringstream s;
        (s << ... << parts);
        Info(s.str());
    }

    // The last `n` lines (oldest first), for the script driver's dump.
    static std::vector<std::string> Recent(size_t n = 50);
    static void SetEcho(bool toStderr);
    static void ClearRecent();

    using Sink = std::function<void(const std::string&)>;
    static int AddSink(Sink sink);
    static void RemoveSink(int id);

private:
    static void Write(const char* level, const std::string& line);
};

// Collects every line logged while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const;
    bool Contains(const std::string& text) const;
    size_t Count(const std::string& text) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    int id_;
};

}  // namespace pg
