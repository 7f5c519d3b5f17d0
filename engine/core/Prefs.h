#pragma once
// The engine's preferences: int, float and string values by key, kept in one text file.
//
// PrefsStore owns one file. Flush() replaces it atomically (temporary file in the same directory,
// fsync, rename, fsync of the directory), so a crash at any moment leaves either the old or the
// new complete file. A file that cannot be read back (torn, edited, bad checksum, junk, a directory
// in its place...) is moved aside as "<name>.damaged-<unix-time>[-N]" (never over an earlier kept
// copy), one log line says so, and the store starts empty. A file larger than kMaxFileBytes is
// no file this game wrote and is treated the same way, without reading it.
//
// The file format (version 1), one record per line, fields separated by a tab:
//
//   pitgrove-prefs<TAB>1
//   int<TAB>audio.volume<TAB>80
//   float<TAB>camera.fov<TAB>72.5
//   string<TAB>player.name<TAB>Bob\tthe\nbuilder
//   end<TAB>3<TAB>1a2b3c4d
//
// Entries are sorted by key. Keys and string values are escaped: "\\" "\t" "\n" "\r", and "\xHH"
// for any other control byte, DEL, and every byte that is not part of valid UTF-8 (so the file is
// always valid UTF-8 text and any byte string round-trips). Floats are written in the shortest
// form that reads back to the same float (std::to_chars); only finite floats are stored. The end
// line holds the entry count and the CRC-32 (IEEE, lowercase hex) of every byte before it.
//
// Prefs is the static facade game code uses; it forwards to the attached store, or to an internal
// in-memory store when none is attached. All methods of both classes are thread-safe.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

namespace pg {

class PrefsStore {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::uintmax_t kMaxFileBytes = 1 << 20;
    // Spacing of the frame loop's retries while saving fails: doubling from the first to the last.
    static constexpr Clock::duration kFirstRetry = std::chrono::seconds(1);
    static constexpr Clock::duration kLastRetry = std::chrono::seconds(16);

    struct Entry {
        enum class Type { Int, Float, String };
        std::string key;
        Type type = Type::Int;
        int i = 0;       // valid when type == Int
        float f = 0.0f;  // valid when type == Float
        std::string s;   // valid when type == String

        // "int", "float" or "string".
        static const char* TypeName(Type type);
        // The value as text: an int, a float that reads back exactly, or the raw string.
        std::string ValueText() const;
    };

    // Loads `file` if it exists. An empty path makes a store that lives in memory only
    // (Flush() then writes nothing and succeeds).
    explicit PrefsStore(std::filesystem::path file);
    // Does not flush: call Flush() (or Prefs::Save()) before. Detaches itself from Prefs if attached.
    // Changes that saving kept failing on are named lost in the log.
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // A missing key, or a key stored with another type, reads `fallback`.
    int GetInt(const std::string& key, int fallback = 0) const;
    float GetFloat(const std::string& key, float fallback = 0.0f) const;
    std::string GetString(const std::string& key, std::string fallback = "") const;

    // A set replaces both value and type. Setting the value a key already has does not make the
    // store dirty. SetFloat refuses NaN and infinities (one log line; the key keeps what it had).
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, std::string value);

    bool HasKey(const std::string& key) const;  // true whatever the type
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // True when memory holds changes the file does not.
    bool Dirty() const;
    // Writes the file if dirty (creating its parent directories); true when the file now holds
    // the values (or nothing needed writing). On failure: false and still dirty. The first failure
    // logs one line, later ones are quiet until a save works again, which logs one line more.
    bool Flush();
    // The frame loop's save: Flush when dirty, but after a failure only once the retry is due
    // (kFirstRetry, doubling up to kLastRetry), so a directory that cannot be written is not
    // tried (and the disk not touched) every frame. False while unsaved changes remain.
    bool FlushWhenDue(Clock::time_point now = Clock::now());

    // Every key with its value, sorted by key (bytewise).
    std::vector<Entry> Entries() const;
    const std::filesystem::path& File() const { return file_; }

private:
    using Value = std::variant<int, float, std::string>;

    void Load();
    bool MoveAside(std::filesystem::path* kept, std::string* why);
    void RemoveStaleTemporaries();
    void Set(const std::string& key, Value value);

    const std::filesystem::path file_;
    mutable std::mutex mutex_;  // guards values_, dirty_, generation_, pendingAside_
    std::mutex flushMutex_;     // one Flush at a time
    std::map<std::string, Value> values_;
    bool dirty_ = false;
    unsigned long long generation_ = 0;  // bumped by every change
    bool pendingAside_ = false;          // a damaged file could not be moved aside yet
    bool warnedDirSync_ = false;
    unsigned tempCounter_ = 0;
    bool failing_ = false;  // the last save failed
    Clock::duration retryDelay_{0};
    Clock::time_point nextTry_{};
};

// The game's access to preferences, forwarding to the attached store.
class Prefs {
public:
    static int GetInt(const std::string& key, int fallback = 0);
    static float GetFloat(const std::string& key, float fallback = 0.0f);
    static std::string GetString(const std::string& key, std::string fallback = "");
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, std::string value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Flushes the attached store (a failure is logged by the store). No-op with no store attached.
    static void Save();

    // Not owned; nullptr detaches. With no store attached, reads and writes use an internal
    // in-memory store (reads of keys never set return the fallback; nothing is ever saved; the
    // first write logs one line saying so).
    static void Attach(PrefsStore* store);
    static PrefsStore* Current();  // the attached store, or nullptr
};

}  // namespace pg
