#pragma once
// The analytics client: start and end of play, the device id, the player account, screens.
// Reports are queued as JSON lines in the data directory for a sender to pick up; with no data
// directory they stay in memory. The queue holds at most kMaxQueuedReports lines: past that the
// oldest reports are dropped and its first line, {"event":"dropped","count":N,...}, counts them. The product key itself is never queued or logged: reports carry
// a fingerprint of it, and the sender adds the key from the settings.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pg::ads {

struct AnalyticsAccount {
    std::string accountId;
};

class AnalyticsClient {
public:
    static constexpr size_t kMaxQueuedReports = 1000;

    // Empty `dataDir`: the device id and the queue live in memory.
    explicit AnalyticsClient(std::filesystem::path dataDir);

    void OnStart(const std::string& productKey, const std::string& channel);
    void OnEnd();
    // Generated once and kept in the data directory.
    std::string GetDeviceId();
    AnalyticsAccount SetAccount(const std::string& accountId);
    // The screen tracker.
    void LogScreen(const std::string& title);

    // Queued report lines, oldest first.
    std::vector<std::string> Reports() const;
    std::filesystem::path QueueFile() const;
    std::filesystem::path DeviceIdFile() const;

    static std::string KeyFingerprint(const std::string& key);

private:
    void Append(const std::string& line);

    std::filesystem::path dir_;
    mutable std::mutex mutex_;
    std::string deviceId_;
    std::vector<std::string> memory_;
    std::optional<size_t> queuedLines_;  // lines in the queue file, counted at the first report
};

}  // namespace pg::ads
