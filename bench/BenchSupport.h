#pragma once
// What every benchmark program shares: a fresh temporary directory of its own, a clean stop on
// SIGTERM, and a reporter that remembers each case's time (the median when repetitions are
// aggregated) so that the program can print its ratios after the table; the process's memory.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Bytes in use in the heap, the large blocks malloc maps on their own included.
inline double HeapMb() {
    struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}
// Resident MB of the files mapped into the process whose path holds any of `parts` (their code
// and data pages), from /proc/self/smaps.
inline double MappedFilesMb(const std::vector<std::string>& parts) {
    std::ifstream in("/proc/self/smaps");
    std::string line;
    bool counting = false;
    double kb = 0;
    while (std::getline(in, line)) {
        // A mapping's own line starts with its address range, "start-end ".
        const std::string first = line.substr(0, line.find(' '));
        const bool header = first.find('-') != std::string::npos &&
                            first.find_first_not_of("0123456789abcdef-") == std::string::npos;
        if (header) {
            const size_t slash = line.find('/');
            const std::string path = slash == std::string::npos ? "" : line.substr(slash);
            counting = false;
            for (const std::string& p : parts) counting = counting || (!path.empty() && path.find(p) != std::string::npos);
        } else if (counting && line.rfind("Rss:", 0) == 0) {
            kb += std::atof(line.c_str() + 4);
        }
    }
    return kb / 1024.0;
}
// A figure of /proc/self/status in MB: "VmRSS" resident now, "VmHWM" the most resident so far.
inline double StatusMb(const char* key = "VmRSS") {
    std::ifstream in("/proc/self/status");
    const std::string prefix = std::string(key) + ":";
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) return std::atof(line.c_str() + prefix.size()) / 1024.0;
    return 0;
}

inline std::atomic<bool>& StopFlag() {
    static std::atomic<bool> stop{false};
    return stop;
}

// True once SIGTERM (or SIGINT) arrived: loops end early and the program cleans up.
inline bool StopRequested() { return StopFlag().load(std::memory_order_relaxed); }

inline void InstallStopHandler() {
    auto onSignal = [](int) { StopFlag().store(true); };
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
}

// Skips the rest of a case once a stop was asked for; use as `if (bench::Stopping(state)) break;`.
inline bool Stopping(benchmark::State& state) {
    if (!StopRequested()) return false;
    state.SkipWithError("stopped by a signal");
    return true;
}

// A directory made fresh for this process (mkdtemp) and removed with everything in it at the end.
class TempDir {
public:
    explicit TempDir(const char* prefix) {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) path_ = buf.data();
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    bool Ok() const { return !path_.empty(); }

private:
    std::filesystem::path path_;
};

// The usual table, remembering per case (its full name) the real time of an iteration run, or
// the median when only aggregates are reported, and any counter by name.
class RememberingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (!median && r.run_type != Run::RT_Iteration) continue;
            std::string name = r.run_name.str();
            if (!median && medians_.count(name)) continue;
            if (median) medians_[name] = true;
            times[name] = r.GetAdjustedRealTime();
            for (const auto& [counter, value] : r.counters) counters[name][counter] = value.value;
        }
    }
    // Time of the first case whose name starts with `prefix`, or 0.
    double Time(const std::string& prefix) const {
        for (const auto& [name, t] : times)
            if (name.rfind(prefix, 0) == 0) return t;
        return 0;
    }
    std::map<std::string, double> times;
    std::map<std::string, std::map<std::string, double>> counters;

private:
    std::map<std::string, bool> medians_;
};

}  // namespace bench
