/*
 * Turns play events into JSON lines and keeps them twice: in a list for this run and, given a data
 * directory, in a queue file. The event methods build a line with Report and hand it to Append,
 * which holds the mutex while it updates both. Each copy is capped separately by DropOldest, which
 * folds what it removes into a counting record at the front. The device id has its own file and is
 * created when first asked for.
 */
#include "engine/services/Analytics.h"

#include <charconv>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string_view>
#include <system_error>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace pg::ads {
namespace {

// Accepts just the form NewDeviceId makes, 32 lowercase hex digits, so a cut-off or edited id file
// is noticed.
bool IsDeviceId(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string NewDeviceId() {
    std::random_device rd;
    std::string id;
    static const char* hex = "0123456789abcdef";
    // The mask keeps the low four bits, one hex digit a turn, for 128 bits in all.
    for (int i = 0; i < 32; ++i) id += hex[rd() & 15];
    return id;
}

// One report line: the event, its fields, and the time since start-up.
std::string Report(const char* event, std::initializer_list<std::pair<const char*, std::string>> fields) {
    JsonWriter j;
    j.BeginObject();
    j.Key("event").Value(event);
    for (const auto& [key, value] : fields) j.Key(key).Value(value);
    j.Key("t").Value(Time::RealtimeSinceStartup());
    j.EndObject();
    return j.Str();
}

// The record at the head of a capped queue: how many reports were dropped from it so far.
constexpr std::string_view kDroppedPrefix = "{\"event\":\"dropped\",\"count\":";

// The event must come first and the count second, because DroppedCount recognises the record by
// that exact opening text. Change this and kDroppedPrefix together.
std::string DroppedRecord(long count) {
    JsonWriter j;
    j.BeginObject();
    j.Key("event").Value("dropped");
    j.Key("count").Value(count);
    j.Key("t").Value(Time::RealtimeSinceStartup());
    j.EndObject();
    return j.Str();
}

// Gives the count of a dropped record and nothing for an ordinary report. In
// {"event":"dropped","count":12,"t":3.5} the number starts right after the prefix and from_chars
// stops at the comma, giving 12.
std::optional<long> DroppedCount(const std::string& line) {
    if (line.compare(0, kDroppedPrefix.size(), kDroppedPrefix) != 0) return std::nullopt;
    long n = 0;
    const char* begin = line.data() + kDroppedPrefix.size();
    auto [end, ec] = std::from_chars(begin, line.data() + line.size(), n);
    if (ec != std::errc() || end == begin) return std::nullopt;
    return n;
}

// Keeps the newest reports within kMaxQueuedReports lines, the first of them counting every report
// dropped so far. False when nothing needed dropping.
bool DropOldest(std::vector<std::string>& lines) {
    const size_t cap = AnalyticsClient::kMaxQueuedReports;
    if (lines.size() <= cap) return false;
    std::optional<long> before = DroppedCount(lines.front());
    const size_t reports = lines.size() - (before ? 1 : 0);
    // One place is kept for the record itself. With a cap of 1000, 1001 plain reports keep the
    // newest 999 and record 2 dropped; one more report makes 1001 lines again, of which 1000 are
    // reports, so 1 more goes and the record says 3.
    const size_t keep = cap - 1;
    std::vector<std::string> kept;
    kept.reserve(cap);
    kept.push_back(DroppedRecord(before.value_or(0) + static_cast<long>(reports - keep)));
    kept.insert(kept.end(), std::make_move_iterator(lines.end() - static_cast<std::ptrdiff_t>(keep)),
                std::make_move_iterator(lines.end()));
    lines = std::move(kept);
    return true;
}

// The queue file's lines, only the newest kMaxQueuedReports of them kept in memory.
std::vector<std::string> ReadQueue(const std::filesystem::path& file, size_t& total) {
    std::ifstream in(file, std::ios::binary);
    std::deque<std::string> tail;
    long dropped = 0;
    // total counts the lines in the file, the dropped record included, not the lines returned. A
    // missing file gives 0 and an empty list.
    total = 0;
    for (std::string line; std::getline(in, line);) {
        ++total;
        if (total == 1)
            if (auto n = DroppedCount(line)) {
                dropped = *n;
                continue;
            }
        tail.push_back(std::move(line));
        // Trimming while reading bounds memory however long the file is. A file of 1003 plain
        // reports returns a record of 3 followed by 1000 reports; Append's DropOldest then brings
        // that under the cap.
        if (tail.size() > AnalyticsClient::kMaxQueuedReports) {
            tail.pop_front();
            ++dropped;
        }
    }
    std::vector<std::string> lines;
    if (dropped > 0) lines.push_back(DroppedRecord(dropped));
    lines.insert(lines.end(), std::make_move_iterator(tail.begin()), std::make_move_iterator(tail.end()));
    return lines;
}

// Writes a temporary file and renames it over the queue, so a failed write leaves the old queue as
// it was. The inner block closes the stream before the rename.
bool WriteQueue(const std::filesystem::path& file, const std::vector<std::string>& lines) {
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        for (const auto& l : lines) out << l << "\n";
        out.flush();
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    return !ec;
}

}  // namespace

AnalyticsClient::AnalyticsClient(std::filesystem::path dataDir) : dir_(std::move(dataDir)) {}

// Without a data directory the path stays empty; joining would give a bare file name in the
// current directory.
std::filesystem::path AnalyticsClient::QueueFile() const { return dir_.empty() ? dir_ : dir_ / "analytics-queue.jsonl"; }
std::filesystem::path AnalyticsClient::DeviceIdFile() const { return dir_.empty() ? dir_ : dir_ / "device-id"; }

// The 32-bit FNV-1a hash as eight hex digits, zeros in front kept. Bytes are taken as unsigned so
// that those above 127 hash alike whether char is signed or not.
std::string AnalyticsClient::KeyFingerprint(const std::string& key) {
    uint32_t h = 2166136261u;
    for (unsigned char c : key) {
        h ^= c;
        h *= 16777619u;
    }
    char b[16];
    std::snprintf(b, sizeof b, "%08x", h);
    return b;
}

std::string AnalyticsClient::GetDeviceId() {
    std::lock_guard lock(mutex_);
    if (!deviceId_.empty()) return deviceId_;
    if (dir_.empty()) return deviceId_ = NewDeviceId();
    std::error_code ec;
    std::filesystem::path file = DeviceIdFile();
    if (std::filesystem::exists(file, ec)) {
        std::ifstream in(file);
        std::string id;
        std::getline(in, id);
        if (IsDeviceId(id)) return deviceId_ = id;
        Log::Warn("device id file " + file.string() + " is damaged; a new device id is made");
    }
    // Set before the file is written, so if saving fails this object still answers with the same
    // id for as long as it lives.
    deviceId_ = NewDeviceId();
    std::filesystem::create_directories(dir_, ec);
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << deviceId_ << "\n";
        out.flush();
        if (!out) {
            Log::Warn("could not keep the device id in " + file.string());
            return deviceId_;
        }
    }
    std::filesystem::rename(tmp, file, ec);
    if (ec) Log::Warn("could not keep the device id in " + file.string());
    return deviceId_;
}

// Takes the mutex itself, so it must not be called with the mutex held.
void AnalyticsClient::Append(const std::string& line) {
    std::lock_guard lock(mutex_);
    memory_.push_back(line);
    DropOldest(memory_);
    if (dir_.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    const std::filesystem::path file = QueueFile();
    // The file is counted once, at the first report; emplace hands ReadQueue the new counter to
    // fill. After that the count is kept up here, and moves only when a write succeeded.
    if (!queuedLines_) ReadQueue(file, queuedLines_.emplace());
    bool ok;
    if (*queuedLines_ < kMaxQueuedReports) {
        std::ofstream out(file, std::ios::app | std::ios::binary);
        out << line << "\n";
        out.flush();
        ok = static_cast<bool>(out);
        if (ok) ++*queuedLines_;
    } else {
        // At the cap the file is rewritten, not appended to: 1000 lines plus the new one come back
        // from DropOldest as 1000, so later reports take this path too.
        size_t total = 0;
        std::vector<std::string> lines = ReadQueue(file, total);
        lines.push_back(line);
        DropOldest(lines);
        ok = WriteQueue(file, lines);
        if (ok) queuedLines_ = lines.size();
    }
    if (!ok) Log::Warn("could not queue an analytics report in " + file.string());
}

void AnalyticsClient::OnStart(const std::string& productKey, const std::string& channel) {
    Append(Report("start", {{"product", KeyFingerprint(productKey)}, {"channel", channel}}));
}

void AnalyticsClient::OnEnd() { Append(Report("end", {})); }

AnalyticsAccount AnalyticsClient::SetAccount(const std::string& accountId) {
    Append(Report("account", {{"account", accountId}}));
    return {accountId};
}

void AnalyticsClient::LogScreen(const std::string& title) { Append(Report("screen", {{"title", title}})); }

// A copy taken under the lock. It holds this run's reports only, not those an earlier run left in
// the file, and may begin with a dropped record.
std::vector<std::string> AnalyticsClient::Reports() const {
    std::lock_guard lock(mutex_);
    return memory_;
}

}  // namespace pg::ads
