/*
 * Keeps typed settings in memory and saves them to a checksummed, tab-separated text file. A
 * PrefsStore loads its file on construction; setters mark it dirty, and Flush writes a temporary
 * file and renames it over the old one, so a reader finds either the old or the new content. A
 * file that cannot be read or parsed is moved aside instead of overwritten. One mutex guards the
 * values and flags, and a second, taken first, lets one save run at a time. The static Prefs
 * functions forward to the attached store, or to a memory-only one when none is attached.
 */
#include "engine/core/Prefs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>
#include <system_error>

#include "engine/core/Log.h"

namespace pg {
namespace {

namespace fs = std::filesystem;

// The full first line, version included. It must begin with kMagic, which lets Parse tell a file
// of another version from a file that is something else.
constexpr std::string_view kHeader = "pitgrove-prefs\t1";
constexpr std::string_view kMagic = "pitgrove-prefs\t";

// ---- text helpers ----------------------------------------------------------------------------

// Length of the valid UTF-8 sequence starting at p[0] (at most n bytes available), or 0.
size_t Utf8SequenceLength(const unsigned char* p, size_t n) {
    // n must be at least 1, because p[0] is read unchecked; both callers loop only while bytes
    // remain.
    unsigned char c = p[0];
    if (c < 0x80) return 1;
    // Tests the length before reading, so a sequence cut off at the end of the text counts as
    // invalid.
    auto cont = [&](size_t i, unsigned char lo, unsigned char hi) {
        return i < n && p[i] >= lo && p[i] <= hi;
    };
    // C0 and C1 are left out because they could only start overlong forms of ASCII characters.
    if (c >= 0xC2 && c <= 0xDF) return cont(1, 0x80, 0xBF) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        // After E0 a lower second byte would be an overlong form, and after ED a higher one would
        // encode a surrogate half.
        unsigned char lo = c == 0xE0 ? 0xA0 : 0x80;
        unsigned char hi = c == 0xED ? 0x9F : 0xBF;
        return cont(1, lo, hi) && cont(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        // The same idea for four bytes: F0 excludes overlong forms and F4 stops at U+10FFFF.
        unsigned char lo = c == 0xF0 ? 0x90 : 0x80;
        unsigned char hi = c == 0xF4 ? 0x8F : 0xBF;
        return cont(1, lo, hi) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

// Offset of the first byte that is not valid UTF-8, or npos.
size_t FirstInvalidUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    size_t i = 0;
    while (i < s.size()) {
        size_t len = Utf8SequenceLength(p + i, s.size() - i);
        if (len == 0) return i;
        i += len;
    }
    return std::string_view::npos;
}

const char kHex[] = "0123456789abcdef";

// Makes any byte string one line of valid UTF-8 without tabs or control characters.
std::string Escape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = p[i];
        // The backslash itself must be escaped, or Unescape could not tell a literal \t in a value
        // from a tab.
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (size_t len = Utf8SequenceLength(p + i, s.size() - i); len > 0) {
            // A valid multi-byte character is copied whole and i moves past it, so the increment
            // at the end of the loop has to be skipped.
            out.append(s.substr(i, len));
            i += len;
            continue;
        } else {
            // A byte that starts no valid sequence is written alone as hex, for example ff as
            // \xff, and the scan resumes at the next byte. This keeps arbitrary strings storable
            // in a file that must be UTF-8.
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
        ++i;
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    // Escape writes lower case; upper case is accepted on reading as well.
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// For messages: a field, escaped and cut short.
std::string Quote(std::string_view s) {
    // The cut is made in bytes before escaping, so a character split at byte 48 shows up as \x
    // escapes, and the result can be longer than 48 characters.
    std::string e = Escape(s.substr(0, 48));
    if (s.size() > 48) e += "...";
    return "'" + e + "'";
}

// Reverses Escape. On failure it returns false with the reason in why, and out may hold the part
// decoded so far.
bool Unescape(std::string_view field, std::string* out, std::string* why) {
    out->clear();
    out->reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        auto c = static_cast<unsigned char>(field[i]);
        // Escape does not emit raw control characters, so finding one means the field was not
        // written by this code.
        if (c < 0x20 || c == 0x7F) {
            *why = "raw control character in " + Quote(field);
            return false;
        }
        if (c != '\\') {
            *out += static_cast<char>(c);
            continue;
        }
        // Steps from the backslash to the letter that selects the escape; a backslash at the end
        // of the field has none.
        if (++i >= field.size()) {
            *why = "escape cut short in " + Quote(field);
            return false;
        }
        switch (field[i]) {
            case '\\':
                *out += '\\';
                break;
            case 't':
                *out += '\t';
                break;
            case 'n':
                *out += '\n';
                break;
            case 'r':
                *out += '\r';
                break;
            case 'x': {
                // Both digits are checked against the field's end. For \x1f, hi is 1 and lo is 15,
                // giving 1 * 16 + 15 = 31.
                int hi = i + 1 < field.size() ? HexDigit(field[i + 1]) : -1;
                int lo = i + 2 < field.size() ? HexDigit(field[i + 2]) : -1;
                if (hi < 0 || lo < 0) {
                    *why = "bad \\x escape in " + Quote(field);
                    return false;
                }
                *out += static_cast<char>(hi * 16 + lo);
                // Skips the two digits; the loop's own increment then passes the x position.
                i += 2;
                break;
            }
            default:
                *why = "unknown escape in " + Quote(field);
                return false;
        }
    }
    return true;
}

std::string FloatText(float f) {
    char buf[64];
    // to_chars gives the shortest text that reads back as the same float, 0.1f as "0.1", and
    // ignores the locale, so a decimal comma cannot get into the file.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

uint32_t Crc32(std::string_view data) {
    // Built once, on the first call. Entry n holds the result of shifting byte value n through
    // eight steps, so the loop below handles a whole byte per lookup.
    static const auto table = [] {
        struct {
            uint32_t v[256];
        } t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t.v[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : data) crc = table.v[(crc ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::string Hex8(uint32_t v) {
    std::string s(8, '0');
    // Fills from the right, leaving leading zeros: 0x1a2b becomes "00001a2b". The fixed width and
    // lower case matter because Parse compares checksums as text.
    for (int i = 7; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = kHex[v & 0xF];
    return s;
}

std::string ErrnoText(int err) {
    // Takes the code as a parameter, so callers can save errno before other calls change it.
    return std::error_code(err, std::generic_category()).message();
}

std::string PathText(const fs::path& p) {
    return "'" + Escape(p.string()) + "'";
}

// ---- the file format ---------------------------------------------------------------------------

using ValueMap = std::map<std::string, std::variant<int, float, std::string>>;

std::string Serialize(const ValueMap& values) {
    std::string out;
    out += kHeader;
    out += '\n';
    // The map iterates in key order, so equal settings give identical files. One entry looks like
    // float, tab, volume, tab, 0.5.
    for (const auto& [key, value] : values) {
        // The index follows the order of the variant's types: int, float, string. Reordering them
        // would write wrong type words.
        switch (value.index()) {
            case 0:
                out += "int\t";
                break;
            case 1:
                out += "float\t";
                break;
            default:
                out += "string\t";
                break;
        }
        out += Escape(key);
        out += '\t';
        if (const int* i = std::get_if<int>(&value))
            out += std::to_string(*i);
        else if (const float* f = std::get_if<float>(&value))
            out += FloatText(*f);
        else
            out += Escape(std::get<std::string>(value));
        out += '\n';
    }
    // Taken before the end line is added, so it covers the header and the entry lines. Parse
    // computes it over the same range.
    uint32_t crc = Crc32(out);
    out += "end\t" + std::to_string(values.size()) + "\t" + Hex8(crc) + "\n";
    return out;
}

// Splits on tabs.
std::vector<std::string_view> Fields(std::string_view line) {
    // There is at least one field even for an empty line, so Parse may read f[0] unchecked.
    // Adjacent or trailing tabs give empty fields, which is how an empty string value still counts
    // as three. The views point into the caller's text.
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        size_t tab = line.find('\t', start);
        out.push_back(
            line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) return out;
        start = tab + 1;
    }
}

// Succeeds only on reaching a valid end line that is also the last line. On failure why names the
// line and the cause, and out may be partly filled, so the caller must discard it.
bool Parse(std::string_view text, ValueMap* out, std::string* why) {
    out->clear();
    if (text.empty()) {
        *why = "the file is empty";
        return false;
    }
    // Counts newlines before an offset, for the UTF-8 check that runs before lines are split.
    auto lineOf = [&](size_t offset) {
        size_t n = 1;
        for (size_t i = 0; i < offset && i < text.size(); ++i) n += text[i] == '\n';
        return n;
    };
    if (size_t bad = FirstInvalidUtf8(text); bad != std::string_view::npos) {
        *why = "line " + std::to_string(lineOf(bad)) + ": bytes that are not UTF-8 text";
        return false;
    }
    size_t pos = 0;
    size_t lineNo = 0;
    while (pos < text.size()) {
        ++lineNo;
        size_t nl = text.find('\n', pos);
        std::string at = "line " + std::to_string(lineNo) + ": ";
        // Serialize ends each line with a newline, so a missing one shows that the tail of the
        // file was lost.
        if (nl == std::string_view::npos) {
            *why = at + "cut short (no end of line): the file is truncated";
            return false;
        }
        std::string_view line = text.substr(pos, nl - pos);
        // Kept for the end line, whose checksum covers the text before this offset.
        size_t lineStart = pos;
        // Advanced before the line is judged, so at the end line pos is where further data would
        // begin.
        pos = nl + 1;
        if (lineNo == 1) {
            if (line == kHeader) continue;
            if (line.substr(0, kMagic.size()) == kMagic)
                *why = at + "unsupported format version " + Quote(line.substr(kMagic.size()));
            else
                *why = at + "not a Pitgrove prefs header: " + Quote(line);
            return false;
        }
        std::vector<std::string_view> f = Fields(line);
        // Cannot clash with an entry, since entries start with int, float or string.
        if (f[0] == "end") {
            if (f.size() != 3) {
                *why = at + "bad end line " + Quote(line);
                return false;
            }
            size_t count = 0;
            auto [cend, cec] = std::from_chars(f[1].data(), f[1].data() + f[1].size(), count);
            if (cec != std::errc() || cend != f[1].data() + f[1].size() || f[1].empty()) {
                *why = at + "bad entry count " + Quote(f[1]);
                return false;
            }
            // Compared before the entry count, so altered content is reported as a checksum
            // mismatch first.
            std::string expected = Hex8(Crc32(text.substr(0, lineStart)));
            if (f[2] != expected) {
                *why = at + "checksum mismatch (file says " + Quote(f[2]) + ", content gives '" + expected +
                       "')";
                return false;
            }
            // The map holds one entry per line read, because repeated keys are refused below.
            if (count != out->size()) {
                *why = at + "end line counts " + std::to_string(count) + " entries but the file holds " +
                       std::to_string(out->size());
                return false;
            }
            if (pos != text.size()) {
                *why = "line " + std::to_string(lineNo + 1) + ": data after the end line";
                return false;
            }
            return true;
        }
        if (f.size() != 3) {
            *why = at + "expected 3 tab-separated fields, found " + std::to_string(f.size());
            return false;
        }
        std::string key;
        std::string problem;
        if (!Unescape(f[1], &key, &problem)) {
            *why = at + "key: " + problem;
            return false;
        }
        // Tested on the unescaped key, so two spellings of one key, such as a and \x61, count as
        // the same.
        if (out->count(key)) {
            *why = at + "key " + Quote(key) + " appears twice";
            return false;
        }
        std::string_view v = f[2];
        const char* vb = v.data();
        const char* ve = v.data() + v.size();
        if (f[0] == "int") {
            int i = 0;
            auto [end, ec] = std::from_chars(vb, ve, i);
            // Rejects out-of-range numbers and trailing characters; the value must fill the whole
            // field.
            if (ec != std::errc() || end != ve || v.empty()) {
                *why = at + "bad int value " + Quote(v);
                return false;
            }
            (*out)[key] = i;
        } else if (f[0] == "float") {
            float x = 0;
            auto [end, ec] = std::from_chars(vb, ve, x);
            // from_chars accepts inf and nan, so finiteness is tested separately, matching what
            // SetFloat lets in.
            if (ec != std::errc() || end != ve || v.empty() || !std::isfinite(x)) {
                *why = at + "bad float value " + Quote(v);
                return false;
            }
            (*out)[key] = x;
        } else if (f[0] == "string") {
            std::string s;
            if (!Unescape(v, &s, &problem)) {
                *why = at + "value: " + problem;
                return false;
            }
            (*out)[key] = std::move(s);
        } else {
            *why = at + "unknown type " + Quote(f[0]);
            return false;
        }
    }
    *why = "no end line after line " + std::to_string(lineNo) + ": the file is truncated";
    // Running out of lines without an end line is a failure even if each entry was readable.
    return false;
}

// ---- small POSIX helpers -----------------------------------------------------------------------

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        // write may take fewer bytes than asked. If 60 of 100 are accepted, the prefix is dropped
        // and the loop goes on with the remaining 40.
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            // A signal before any byte was written is not an error. Other failures return with
            // errno still set for the caller.
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Makes a rename in this directory durable: syncing a file does not by itself secure its directory
// entry. err is 0 on success and an errno value otherwise.
void SyncDirectory(const fs::path& dir, int* err) {
    *err = 0;
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *err = errno;
        return;
    }
    if (::fsync(fd) != 0) *err = errno;
    ::close(fd);
}

fs::path DirectoryOf(const fs::path& file) {
    fs::path dir = file.parent_path();
    // A bare file name has an empty parent, which cannot be opened as a directory, so the current
    // one is named.
    return dir.empty() ? fs::path(".") : dir;
}

// ---- the facade's state -------------------------------------------------------------------------

std::atomic<PrefsStore*> g_current{nullptr};
// Set by the first write without a store, so the warning appears once per process.
std::atomic<bool> g_warnedUnattached{false};

// Never destroyed, so game code running during static destruction still finds it.
PrefsStore& MemoryStore() {
    // The empty path makes this store memory-only: Load returns at once and Flush just clears the
    // dirty flag.
    static PrefsStore* store = new PrefsStore{fs::path{}};
    return *store;
}

}  // namespace

// ---- Entry -----------------------------------------------------------------------------------

const char* PrefsStore::Entry::TypeName(Type type) {
    switch (type) {
        case Type::Int:
            return "int";
        case Type::Float:
            return "float";
        case Type::String:
            return "string";
    }
    return "?";
}

// Strings come back raw, without the escaping used in the file.
std::string PrefsStore::Entry::ValueText() const {
    switch (type) {
        case Type::Int:
            return std::to_string(i);
        case Type::Float:
            return FloatText(f);
        case Type::String:
            return s;
    }
    return {};
}

// ---- PrefsStore ------------------------------------------------------------------------------

PrefsStore::PrefsStore(std::filesystem::path file) : file_(std::move(file)) {
    // Loading does not report failure to the creator; a store with a bad file starts empty and
    // logs the reason.
    Load();
}

PrefsStore::~PrefsStore() {
    PrefsStore* self = this;
    // Detaches the store only if it is still the attached one, so destroying an old store leaves a
    // newer one in place. A failed exchange overwrites self, hence the local copy.
    g_current.compare_exchange_strong(self, nullptr);
    // No save is attempted here; changes reach the disk only through Flush.
    if (failing_ && dirty_)
        Log::Error("prefs: settings changed since the last save could not be saved to " + PathText(file_) +
                   " and are lost");
}

// Ends in one of three states: values loaded, nothing saved yet, or a bad file moved aside and the
// store empty. A filled problem string leads to the third.
void PrefsStore::Load() {
    if (file_.empty()) return;
    RemoveStaleTemporaries();

    std::string problem;  // empty: loaded or absent
    std::string content;
    // O_NONBLOCK keeps the open from hanging if the path is a FIFO with no writer; the type check
    // below then rejects it.
    int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        int err = errno;
        // A missing file or a parent that is not a directory means a first run and is not logged.
        // Other errors, such as denied permission, are treated as a bad file.
        if (err == ENOENT || err == ENOTDIR) return;  // nothing saved yet
        problem = "cannot be read (" + ErrnoText(err) + ")";
    } else {
        struct stat st {};
        // Asks about the open descriptor, not the path, so the checks apply to the very file that
        // is read.
        if (::fstat(fd, &st) != 0) {
            problem = "cannot be read (" + ErrnoText(errno) + ")";
        } else if (S_ISDIR(st.st_mode)) {
            problem = "is a directory, not a settings file";
        } else if (!S_ISREG(st.st_mode)) {
            problem = "is not a regular file";
        } else if (static_cast<std::uintmax_t>(st.st_size) > kMaxFileBytes) {
            problem = "is damaged (" + std::to_string(st.st_size) + " bytes, far more than settings take)";
        } else {
            char buf[65536];
            while (true) {
                ssize_t n = ::read(fd, buf, sizeof buf);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) {
                    problem = "cannot be read (" + ErrnoText(errno) + ")";
                    break;
                }
                if (n == 0) break;
                content.append(buf, static_cast<size_t>(n));
                // The size was checked before reading, but another process may still be appending,
                // so the limit is enforced again here.
                if (content.size() > kMaxFileBytes) {
                    problem = "is damaged (it grew past " + std::to_string(kMaxFileBytes) + " bytes while read)";
                    break;
                }
            }
        }
        ::close(fd);
    }

    // Parsed into a local map, so a file that fails halfway leaves values_ empty instead of partly
    // loaded.
    ValueMap parsed;
    if (problem.empty()) {
        std::string why;
        if (Parse(content, &parsed, &why)) {
            std::lock_guard lock(mutex_);
            values_ = std::move(parsed);
            return;
        }
        problem = "is damaged (" + why + ")";
    }

    // Damaged or unreadable: keep it aside and start empty.
    fs::path kept;
    std::string why;
    if (MoveAside(&kept, &why)) {
        Log::Warn("prefs: settings file " + PathText(file_) + " " + problem + "; kept it as " +
                  PathText(kept) + " and started with empty settings");
    } else {
        // Tells Flush to try the move again before it writes, so the old content is not replaced
        // while it has no copy.
        pendingAside_ = true;
        Log::Error("prefs: settings file " + PathText(file_) + " " + problem + "; could not move it aside (" +
                   why + "), so started with empty settings and will not save over it");
    }
}

// Renames the settings file to its name plus .damaged- and the current time in seconds; if that
// name is taken, -2, -3 and so on are tried. On success kept holds the new path, otherwise why
// holds the reason.
bool PrefsStore::MoveAside(fs::path* kept, std::string* why) {
    const std::string base =
        file_.string() + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    for (int n = 1; n <= 10000; ++n) {
        fs::path candidate = n == 1 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
        // Refuses in one step if the target name exists, which a separate check followed by a
        // rename could not guarantee.
        if (::renameat2(AT_FDCWD, file_.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0) {
            *kept = candidate;
            int ignored;
            // The move has already succeeded, so a failed sync is ignored.
            SyncDirectory(DirectoryOf(file_), &ignored);
            return true;
        }
        int err = errno;
        if (err == EEXIST) continue;
        // These two codes mean that the flag or the call is not supported, so the slower way below
        // is tried. Others are real failures.
        if (err != EINVAL && err != ENOSYS) {
            *why = ErrnoText(err);
            return false;
        }
        // The filesystem cannot rename without replacing: never replace an existing name.
        struct stat st {};
        // lstat does not follow links, so a dangling symbolic link also counts as a taken name.
        if (::lstat(candidate.c_str(), &st) == 0) continue;
        // link fails on an existing name, so it is tried first; plain rename is for filesystems
        // without hard links.
        if (::link(file_.c_str(), candidate.c_str()) == 0) {
            ::unlink(file_.c_str());
        } else if (errno == EEXIST) {
            continue;
        } else if (::rename(file_.c_str(), candidate.c_str()) != 0) {
            *why = ErrnoText(errno);
            return false;
        }
        *kept = candidate;
        return true;
    }
    *why = "too many kept copies already";
    return false;
}

// Temporary files left by a process that was killed while saving: "<name>.tmp-<pid>-<n>".
void PrefsStore::RemoveStaleTemporaries() {
    // For a file named prefs, the entry prefs.tmp-4312-7 matches this prefix and leaves 4312-7 to
    // be parsed.
    const std::string prefix = file_.filename().string() + ".tmp-";
    std::error_code ec;
    fs::directory_iterator it(DirectoryOf(file_), ec);
    // Cleaning up is optional: if the directory is missing or unreadable, loading goes on.
    if (ec) return;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return;
        std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        std::string_view rest = std::string_view(name).substr(prefix.size());
        long long pid = 0;
        auto [end, pec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
        // Requires digits followed by a dash, so files that merely share the prefix are left
        // alone.
        if (pec != std::errc() || end == rest.data() || end == rest.data() + rest.size() || *end != '-')
            continue;
        // kill treats zero and negative numbers as process groups, so they are skipped. Files of
        // this process are skipped too, because another store here may be writing one.
        if (pid <= 0 || pid == static_cast<long long>(::getpid())) continue;
        // Signal 0 delivers nothing and only tests whether the process exists. ESRCH alone proves
        // it gone; a refusal such as EPERM means it is running.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // its writer may be alive
        // A separate error code, so that one file that cannot be removed does not end the scan.
        std::error_code rec;
        fs::remove(it->path(), rec);
    }
}

int PrefsStore::GetInt(const std::string& key, int fallback) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    // Types are not converted: a key stored as float or string yields the fallback here, as it
    // does in the other getters for their types.
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : fallback;
}

float PrefsStore::GetFloat(const std::string& key, float fallback) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : fallback;
}

std::string PrefsStore::GetString(const std::string& key, std::string fallback) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : fallback;
}

// The setters all end here. Storing the same type and value again changes nothing and does not
// make the store dirty, which spares a needless save.
void PrefsStore::Set(const std::string& key, Value value) {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    // A new type counts as a change even for an equal number, for example int 1 replaced by float
    // 1.
    if (it != values_.end() && it->second.index() == value.index()) {
        bool same;
        if (const float* a = std::get_if<float>(&it->second)) {
            float b = std::get<float>(value);
            // Compares bits because == treats -0 and +0 as equal, and the change between them
            // would be lost.
            same = std::memcmp(a, &b, sizeof b) == 0;  // tells -0 from +0
        } else {
            same = it->second == value;
        }
        if (same) return;
    }
    values_[key] = std::move(value);
    dirty_ = true;
    // Must go up with each change to the values: Flush uses it to notice edits made while it was
    // writing.
    ++generation_;
}

void PrefsStore::SetInt(const std::string& key, int value) {
    Set(key, value);
}

void PrefsStore::SetFloat(const std::string& key, float value) {
    // Parse rejects non-finite floats, so saving one would make the whole file count as damaged at
    // the next load.
    if (!std::isfinite(value)) {
        Log::Warn("prefs: refused to set " + Quote(key) + " to " +
                  (std::isnan(value) ? "NaN" : FloatText(value)) +
                  ": only finite floats can be saved; the key keeps its previous value");
        return;
    }
    Set(key, value);
}

void PrefsStore::SetString(const std::string& key, std::string value) {
    Set(key, std::move(value));
}

bool PrefsStore::HasKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return values_.count(key) > 0;
}

void PrefsStore::DeleteKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    // Removing a key that is not there is no change and triggers no save.
    if (values_.erase(key) == 0) return;
    dirty_ = true;
    ++generation_;
}

void PrefsStore::DeleteAll() {
    std::lock_guard lock(mutex_);
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
    ++generation_;
}

bool PrefsStore::Dirty() const {
    std::lock_guard lock(mutex_);
    return dirty_;
}

std::vector<PrefsStore::Entry> PrefsStore::Entries() const {
    // Returns copies in key order, taken under one lock, so the list is consistent and stays valid
    // after later changes.
    std::lock_guard lock(mutex_);
    std::vector<Entry> out;
    out.reserve(values_.size());
    for (const auto& [key, value] : values_) {
        Entry e;
        e.key = key;
        if (const int* i = std::get_if<int>(&value)) {
            e.type = Entry::Type::Int;
            e.i = *i;
        } else if (const float* f = std::get_if<float>(&value)) {
            e.type = Entry::Type::Float;
            e.f = *f;
        } else {
            e.type = Entry::Type::String;
            e.s = std::get<std::string>(value);
        }
        out.push_back(std::move(e));
    }
    return out;
}

// Returns true when there was nothing to save or the file is in place. Values are copied to text
// under mutex_, which is then released, so getters and setters do not wait for the disk.
bool PrefsStore::Flush() {
    // Held for the whole save and taken before mutex_; taking them in the opposite order elsewhere
    // could deadlock.
    std::lock_guard flushLock(flushMutex_);
    std::string content;
    unsigned long long generation = 0;
    bool pendingAside = false;
    unsigned serial = 0;
    {
        std::lock_guard lock(mutex_);
        if (!dirty_) return true;
        if (file_.empty()) {  // memory only
            dirty_ = false;
            return true;
        }
        content = Serialize(values_);
        // Remembers which state the text represents, for the comparison after the write.
        generation = generation_;
        pendingAside = pendingAside_;
        // Gives each attempt by this store a new temporary name.
        serial = ++tempCounter_;
    }

    // Must be called without mutex_ held, since it locks it. It logs the first failure in a row
    // only, so repeated retries do not flood the log, and it leaves dirty_ set.
    auto fail = [&](const std::string& step, int err) {
        bool first;
        {
            std::lock_guard lock(mutex_);
            first = !failing_;
            failing_ = true;
        }
        if (first)
            Log::Error("prefs: could not save settings to " + PathText(file_) + ": " + step +
                       (err ? ": " + ErrnoText(err) : std::string()) +
                       "; they are kept in memory and saving will be retried");
        return false;
    };

    if (pendingAside) {
        fs::path kept;
        std::string why;
        // Saving stops here while the old file cannot be moved, because the rename below would
        // destroy it.
        if (!MoveAside(&kept, &why))
            return fail("the damaged file there could not be moved aside (" + why + ")", 0);
        Log::Warn("prefs: moved the damaged settings file " + PathText(file_) + " aside as " +
                  PathText(kept));
        std::lock_guard lock(mutex_);
        pendingAside_ = false;
    }

    const fs::path dir = DirectoryOf(file_);
    std::error_code ec;
    // Existing directories are not an error; missing parents are created as well.
    fs::create_directories(dir, ec);
    if (ec) return fail("cannot create directory " + PathText(dir), ec.value());

    // Placed beside the target because rename is atomic only within one filesystem.
    // RemoveStaleTemporaries parses this name, so the two must agree on its form.
    const fs::path temp =
        file_.string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(serial);
    // O_EXCL fails on an existing file instead of writing into one that something else may be
    // using.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return fail("cannot create temporary file " + PathText(temp), errno);
    if (!WriteAll(fd, content)) {
        // Saved first, because close and unlink may overwrite errno.
        int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return fail("cannot write temporary file " + PathText(temp), err);
    }
    // The data must be on disk before the rename; otherwise a power loss could leave the new name
    // on an empty or partial file.
    if (::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return fail("cannot sync temporary file " + PathText(temp), err);
    }
    // On Linux an interrupted close has still released the descriptor, and the data is already
    // synced, so EINTR is not a failure.
    if (::close(fd) != 0 && errno != EINTR) {
        int err = errno;
        ::unlink(temp.c_str());
        return fail("cannot close temporary file " + PathText(temp), err);
    }
    // Replaces the old file in one step; until then it remains complete.
    if (::rename(temp.c_str(), file_.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return fail("cannot rename " + PathText(temp) + " over it", err);
    }
    // The new file is in place; a directory that cannot be synced only weakens durability.
    int dirErr = 0;
    SyncDirectory(dir, &dirErr);

    bool warnDirSync = false;
    bool recovered = false;
    {
        std::lock_guard lock(mutex_);
        // If the snapshot was generation 5 and a setter made it 6 during the write, the file lacks
        // that change and the store stays dirty.
        if (generation_ == generation) dirty_ = false;
        // Reported once per store, since a directory that cannot be synced is likely to fail the
        // same way on later saves.
        warnDirSync = dirErr != 0 && !warnedDirSync_;
        if (warnDirSync) warnedDirSync_ = true;
        // Lets one message close a run of failures that was announced by a single error.
        recovered = failing_;
        failing_ = false;
    }
    if (recovered) Log::Info("prefs: saved settings to " + PathText(file_) + " again");
    if (warnDirSync)
        Log::Warn("prefs: saved " + PathText(file_) + " but could not sync its directory (" +
                  ErrnoText(dirErr) + "); the save may not survive a power loss");
    return true;
}

// Meant to be called repeatedly with the current time. It saves when there are changes, but after
// a failure it waits until nextTry_. True means nothing is left unsaved.
bool PrefsStore::FlushWhenDue(Clock::time_point now) {
    {
        std::lock_guard lock(mutex_);
        if (!dirty_) return true;
        if (failing_ && now < nextTry_) return false;
    }
    // Called with no lock held, because Flush takes mutex_ itself.
    bool saved = Flush();
    std::lock_guard lock(mutex_);
    if (saved) {
        // The next failure starts again from the shortest delay.
        retryDelay_ = Clock::duration{0};
    } else {
        // The wait starts at kFirstRetry and doubles with each failed try up to kLastRetry.
        retryDelay_ = retryDelay_ == Clock::duration{0} ? kFirstRetry : std::min(retryDelay_ * 2, kLastRetry);
        nextTry_ = now + retryDelay_;
    }
    // A setter may have run during or just after the save, so success alone does not mean the
    // store is clean.
    return saved && !dirty_;
}

// ---- Prefs -----------------------------------------------------------------------------------

namespace {
PrefsStore& ForRead() {
    PrefsStore* s = g_current.load(std::memory_order_acquire);
    // Reads fall back without a warning and see whatever was written to the memory store earlier.
    return s ? *s : MemoryStore();
}
PrefsStore& ForWrite() {
    PrefsStore* s = g_current.load(std::memory_order_acquire);
    if (s) return *s;
    // exchange returns the old value, so when several threads get here together only one of them
    // logs.
    if (!g_warnedUnattached.exchange(true))
        Log::Warn(
            "prefs: no settings store attached; settings are kept in memory only and will not be saved");
    return MemoryStore();
}
}  // namespace

int Prefs::GetInt(const std::string& key, int fallback) {
    return ForRead().GetInt(key, fallback);
}
float Prefs::GetFloat(const std::string& key, float fallback) {
    return ForRead().GetFloat(key, fallback);
}
std::string Prefs::GetString(const std::string& key, std::string fallback) {
    return ForRead().GetString(key, std::move(fallback));
}
void Prefs::SetInt(const std::string& key, int value) {
    ForWrite().SetInt(key, value);
}
void Prefs::SetFloat(const std::string& key, float value) {
    ForWrite().SetFloat(key, value);
}
void Prefs::SetString(const std::string& key, std::string value) {
    ForWrite().SetString(key, std::move(value));
}
bool Prefs::HasKey(const std::string& key) {
    return ForRead().HasKey(key);
}
void Prefs::DeleteKey(const std::string& key) {
    ForWrite().DeleteKey(key);
}
void Prefs::DeleteAll() {
    ForWrite().DeleteAll();
}
void Prefs::Save() {
    // Does nothing without an attached store. The result is dropped because Flush logs its own
    // failures.
    if (PrefsStore* s = g_current.load(std::memory_order_acquire)) s->Flush();
}
void Prefs::Attach(PrefsStore* store) {
    // Keeps the pointer without taking ownership, and null detaches. Values already in the memory
    // store are not carried over. The release order pairs with the acquire loads, so other threads
    // see a fully built store.
    g_current.store(store, std::memory_order_release);
}
PrefsStore* Prefs::Current() {
    // May be null, unlike the store that the getters and setters use.
    return g_current.load(std::memory_order_acquire);
}

}  // namespace pg
