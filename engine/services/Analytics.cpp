#include "engine/services/Analytics.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace pg::ads {
namespace {

std::string JsonString(const std::string& s) {
    std::string o = "\"";
    for (unsigned char c : s) {
        switch (c) {
            case '"': o += "\\\""; break;
            case '\\': o += "\\\\"; break;
            case '\n': o += "\\n"; break;
            case '\r': o += "\\r"; break;
            case '\t': o += "\\t"; break;
            default:
                if (c < 0x20) {
                    char b[8];
                    std::snprintf(b, sizeof b, "\\u%04x", c);
                    o += b;
                } else {
                    o += static_cast<char>(c);
                }
        }
    }
    return o + "\"";
}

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
    for (int i = 0; i < 32; ++i) id += hex[rd() & 15];
    return id;
}

std::string Stamp() {
    std::ostringstream o;
    o << "\"t\":" << Time::RealtimeSinceStartup();
    return o.str();
}

}  // namespace

AnalyticsClient::AnalyticsClient(std::filesystem::path dataDir) : dir_(std::move(dataDir)) {}

std::filesystem::path AnalyticsClient::QueueFile() const { return dir_.empty() ? dir_ : dir_ / "analytics-queue.jsonl"; }
std::filesystem::path AnalyticsClient::DeviceIdFile() const { return dir_.empty() ? dir_ : dir_ / "device-id"; }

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

void AnalyticsClient::Append(const std::string& line) {
    std::lock_guard lock(mutex_);
    memory_.push_back(line);
    if (dir_.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    std::ofstream out(QueueFile(), std::ios::app | std::ios::binary);
    out << line << "\n";
    out.flush();
    if (!out) Log::Warn("could not queue an analytics report in " + QueueFile().string());
}

void AnalyticsClient::OnStart(const std::string& productKey, const std::string& channel) {
    Append("{\"event\":\"start\",\"product\":" + JsonString(KeyFingerprint(productKey)) +
           ",\"channel\":" + JsonString(channel) + "," + Stamp() + "}");
}

void AnalyticsClient::OnEnd() { Append("{\"event\":\"end\"," + Stamp() + "}"); }

AnalyticsAccount AnalyticsClient::SetAccount(const std::string& accountId) {
    Append("{\"event\":\"account\",\"account\":" + JsonString(accountId) + "," + Stamp() + "}");
    return {accountId};
}

void AnalyticsClient::LogScreen(const std::string& title) {
    Append("{\"event\":\"screen\",\"title\":" + JsonString(title) + "," + Stamp() + "}");
}

std::vector<std::string> AnalyticsClient::Reports() const {
    std::lock_guard lock(mutex_);
    return memory_;
}

}  // namespace pg::ads
