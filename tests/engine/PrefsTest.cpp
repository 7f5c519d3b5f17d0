/*
 * Exercises PrefsStore, a typed key/value store kept in a checksummed text file, and the static
 * Prefs facade in front of it. The tests drive real files: each file-based test works in its own
 * TempDir, writes through a store or builds raw bytes with MakeFile, then opens a second
 * PrefsStore on the same path to see what survived. LogCapture checks run alongside, because the
 * number of log lines is part of the tested behaviour. Permission tests drop root's privileges
 * first and skip if that has no effect, and the crash test forks a writer and kills it at random
 * moments. The facade tests share static state, so their fixture resets it before and after each
 * one.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <thread>
#include <variant>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

namespace pg {
namespace {

namespace fs = std::filesystem;
using Type = PrefsStore::Entry::Type;

// ---- helpers ---------------------------------------------------------------------------------

class TempDir {
public:
    // The process id keeps test processes running at the same time apart, the counter keeps
    // directories within one process apart, and the random number avoids a directory left by an
    // earlier process with the same id. Creation uses the throwing overload, so a test cannot go
    // on without its directory.
    TempDir() {
        static std::atomic<int> counter{0};
        std::random_device rd;
        path_ = fs::temp_directory_path() / ("pg-prefs-test-" + std::to_string(::getpid()) + "-" +
                                             std::to_string(counter++) + "-" + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~TempDir() {
        // Every call here takes the error code, because an exception leaving a destructor would
        // end the whole test program. The root gets its permissions back first, since a locked
        // root could not even be listed.
        std::error_code ec;
        // Give back any permission a test took away, then remove everything.
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        // Each entry is opened up before increment() descends into it, so a locked subdirectory
        // can be entered by the time the walk gets there. Symlinks are skipped because
        // fs::permissions follows them and would change a target that may lie outside this
        // directory.
        for (auto it = fs::recursive_directory_iterator(path_, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (!it->is_symlink())
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    // A copy would be a second owner, and whichever died first would delete the directory under
    // the other.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

// Binary mode keeps every byte as stored. A file that cannot be opened reads as an empty string,
// so callers that care whether it exists check that separately.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& p, const std::string& content) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // ASSERT_TRUE needs a void function and leaves only this helper: the failure is recorded, but
    // the calling test runs on.
    ASSERT_TRUE(out.good()) << p;
}

// The format's checksum, written out again here so the tests pin the file format.
uint32_t Crc32(const std::string& data) {
    // Bitwise CRC-32: start with all ones, shift right through eight steps per byte, invert at the
    // end. Empty input gives 0, and "123456789" gives the well-known check value cbf43926.
    uint32_t crc = 0xFFFFFFFFu;
    // The bytes must be unsigned. A signed char of 0x80 or more would be sign-extended and would
    // flip the upper 24 bits of the sum as well.
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

std::string Hex8(uint32_t v) {
    // Eight digits and the terminating NUL. The padding matters because the field has a fixed
    // width: 0x1f becomes "0000001f".
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", v);
    return buf;
}

// A file with the given entry lines and a correct end line (count = number of lines unless given).
std::string MakeFile(const std::vector<std::string>& lines, int count = -1,
                     const std::string& header = "pitgrove-prefs\t1") {
    // The sum covers the header and all entry lines with their newlines, but not the end line that
    // carries it. A caller can pass a wrong count or another header and still get a matching
    // checksum, so such a file can only be turned down for that one fault. MakeFile({}) gives just
    // the header and an end line with count 0.
    std::string body = header + "\n";
    for (const auto& l : lines) body += l + "\n";
    return body + "end\t" + std::to_string(count < 0 ? static_cast<int>(lines.size()) : count) + "\t" +
           Hex8(Crc32(body)) + "\n";
}

std::vector<fs::path> WithPrefix(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> out;
    // rfind with start position 0 can match only at the front, which makes it a prefix test that
    // does not search the rest of the name.
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    // Directory iteration has no defined order, so the result is sorted to be the same on each
    // run.
    std::sort(out.begin(), out.end());
    return out;
}

// Matches the names the store gives to files it moves aside: the original name, ".damaged-" and a
// suffix.
std::vector<fs::path> KeptCopies(const fs::path& file) {
    return WithPrefix(file.parent_path(), file.filename().string() + ".damaged-");
}

std::vector<fs::path> Temporaries(const fs::path& file) {
    return WithPrefix(file.parent_path(), file.filename().string() + ".tmp-");
}

// Compares the bytes, because == calls 0.0f and -0.0f equal and would miss a lost sign.
bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += "  " + l + "\n";
    return out;
}

// Root ignores file permissions; this takes that power away from the process while it lives.
class NoPermissionOverride {
public:
    // Does nothing unless the effective user is root. If either system call fails, dropped_ stays
    // false and the power remains, which is why the tests probe the real effect afterwards instead
    // of relying on this object.
    NoPermissionOverride() {
        if (::geteuid() != 0) return;
        // Process id 0 means the calling thread, so the change holds for store calls made on the
        // thread that created this object. Version 3 of the interface splits the capability bits
        // over two 32-bit structs, hence the arrays of two.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (::syscall(SYS_capget, &header, saved_) != 0) return;
        __user_cap_data_struct reduced[2];
        std::memcpy(reduced, saved_, sizeof reduced);
        // Only the effective bits are cleared. The permitted set keeps them, and that is what
        // allows the destructor to raise them again. CAP_DAC_OVERRIDE, for instance, is number 1,
        // so it is bit 1 of struct 0.
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        dropped_ = ::syscall(SYS_capset, &header, reduced) == 0;
    }
    ~NoPermissionOverride() {
        // Restores only what was really taken away; otherwise saved_ may still be all zeros, and
        // setting that would strip every capability.
        if (!dropped_) return;
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        ::syscall(SYS_capset, &header, saved_);
    }
    NoPermissionOverride(const NoPermissionOverride&) = delete;
    NoPermissionOverride& operator=(const NoPermissionOverride&) = delete;

private:
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};

// Keeps expected log lines of loops off stderr (captures still see them).
class QuietLog {
public:
    // The destructor switches echo on whatever it was before, so an inner guard of two nested ones
    // would end the quiet for the outer one too.
    QuietLog() { Log::SetEcho(false); }
    ~QuietLog() { Log::SetEcho(true); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;
};

// True when this process really cannot create a file in `dir`.
bool CannotCreateIn(const fs::path& dir) {
    // Tries a real creation instead of looking at mode bits, which say nothing about a privileged
    // process. O_EXCL makes an existing "probe" count as a failure, and a probe that was created
    // is removed again so that the directory is left as it was.
    fs::path probe = dir / "probe";
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return true;
    ::close(fd);
    ::unlink(probe.c_str());
    return false;
}

// ---- round trips -----------------------------------------------------------------------------

struct Case {
    std::string key;
    // The alternative held decides which setter and getter the case goes through, so 42 and 42.0f
    // would be different cases.
    std::variant<int, float, std::string> value;
};

std::string AllBytes() {
    std::string s;
    // The counter is an int because a char could not reach 256 and the loop would not end.
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    return s;
}

std::vector<Case> RoundTripCases() {
    using namespace std::string_literals;
    // The floats sit where decimal text most easily loses a bit: the ends of the range,
    // subnormals, negative zero and the neighbour of 1. The strings hold the format's own
    // separators, escapes and even whole end lines, so a missed escape would change the file's
    // structure. The s suffix keeps the full length of literals with a NUL inside. Keys must stay
    // distinct, because the test expects one entry per case.
    return {
        {"plain", 42},
        {"zero", 0},
        {"negative", -17},
        {"int.min", INT_MIN},
        {"int.max", INT_MAX},
        {"float.tenth", 0.1f},
        {"float.third", 1.0f / 3.0f},
        {"float.pi", 3.14159265f},
        {"float.negzero", -0.0f},
        {"float.max", FLT_MAX},
        {"float.lowest", -FLT_MAX},
        {"float.min.normal", FLT_MIN},
        {"float.denorm.min", std::numeric_limits<float>::denorm_min()},
        {"float.after.one", std::nextafter(1.0f, 2.0f)},
        {"float.big.int", 16777216.0f},
        {"float.tiny", -1.17549421e-38f},
        {"string.empty", ""s},
        {"string.plain", "hello"s},
        {"", "empty key"s},
        {"key with spaces", " leading and trailing "s},
        {"tab\tkey", "tab\tvalue\t"s},
        {"new\nline", "line one\nline two\n"s},
        {"cr\r\nlf", "\r\n\r"s},
        {"a=b", "x=y==z"s},
        {"back\\slash", "\\t is not a tab, \\\\ is two backslashes, trailing \\"s},
        {"unicode ключ 日本 🚜", "значение — 値 — 🚜🏗️"s},
        {"nul\0key"s, "nul\0value\0"s},
        {"bad.utf8", "\xff\xfe\xc0\xaf\xed\xa0\x80\xe6\x97 \x80 \xf5\x80\x80\x80"s},
        {"all.bytes", AllBytes()},
        {"controls", "\x01\x02\x1b[31m\x7f"s},
        {"end", "end\t3\t00000000"s},
        {"pitgrove-prefs\t1", "\nend\t0\t00000000\n"s},
        {"escapes.lookalike", "\\x41\\n\\t"s},
        {"long", std::string(100000, 'x') + "!"},
    };
}

void Apply(PrefsStore& store, const Case& c) {
    if (auto* i = std::get_if<int>(&c.value))
        store.SetInt(c.key, *i);
    else if (auto* f = std::get_if<float>(&c.value))
        store.SetFloat(c.key, *f);
    else
        store.SetString(c.key, std::get<std::string>(c.value));
}

// The fallbacks 12345 and "fallback" occur in no case, so a value stored under the wrong type
// shows up as a mismatch instead of passing by chance.
void ExpectHolds(const PrefsStore& store, const Case& c) {
    SCOPED_TRACE("key '" + c.key + "'");
    ASSERT_TRUE(store.HasKey(c.key));
    if (auto* i = std::get_if<int>(&c.value)) {
        EXPECT_EQ(store.GetInt(c.key, 12345), *i);
    } else if (auto* f = std::get_if<float>(&c.value)) {
        float got = store.GetFloat(c.key, 12345.0f);
        // Compared by bits so that -0.0f has to come back with its sign.
        EXPECT_TRUE(SameBits(got, *f)) << "got " << got << " want " << *f;
    } else {
        EXPECT_EQ(store.GetString(c.key, "fallback"), std::get<std::string>(c.value));
    }
}

TEST(PrefsStoreTest, RoundTripsEveryTypeAndAwkwardKeysExactly) {
    TempDir dir;
    const fs::path file = dir / "prefs.txt";
    const std::vector<Case> cases = RoundTripCases();
    {
        // Opening a path where no file exists yet is a normal first start and must log nothing.
        LogCapture cap;
        PrefsStore store(file);
        for (const auto& c : cases) Apply(store, c);
        for (const auto& c : cases) ExpectHolds(store, c);
        ASSERT_TRUE(store.Flush());
        EXPECT_TRUE(cap.Lines().empty()) << Joined(cap.Lines());
    }
    // One line per entry plus header and end line, and nothing a text editor would choke on.
    const std::string text = ReadFile(file);
    // The 34 cases must give 36 newlines. A newline inside a key or value that was not escaped
    // would raise the count.
    EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')), cases.size() + 2);
    for (unsigned char c : text)
        EXPECT_TRUE(c >= 0x20 || c == '\n' || c == '\t') << "raw control byte " << int(c);

    LogCapture cap;
    PrefsStore again(file);
    EXPECT_TRUE(cap.Lines().empty()) << Joined(cap.Lines());
    // Loading fills the store without counting as a change, so opening a file does not lead to
    // rewriting it.
    EXPECT_FALSE(again.Dirty());
    for (const auto& c : cases) ExpectHolds(again, c);
    EXPECT_EQ(again.Entries().size(), cases.size());

    // Saving what was loaded gives the same bytes back.
    again.SetInt("plain", 43);
    // The detour through 43 is needed: setting 42 over 42 leaves the store clean, Flush would
    // write nothing, and the comparison below would hold without testing anything.
    again.SetInt("plain", 42);
    ASSERT_TRUE(again.Flush());
    EXPECT_EQ(ReadFile(file), text);
}

TEST(PrefsStoreTest, WritesTheDocumentedFormat) {
    TempDir dir;
    const fs::path file = dir / "prefs.txt";
    PrefsStore store(file);
    // Keys are set in reverse order on purpose; the file must list them sorted.
    store.SetString("player.name", "Bob\tthe\nbuilder \\ \xff");
    store.SetFloat("camera.fov", 72.5f);
    store.SetInt("audio.volume", -80);
    ASSERT_TRUE(store.Flush());
    // Pins the exact bytes: a type name, key and value separated by tabs, with tab, newline and
    // backslash as short escapes and the non-UTF-8 byte as \xff in lower case.
    EXPECT_EQ(ReadFile(file), MakeFile({"int\taudio.volume\t-80", "float\tcamera.fov\t72.5",
                                        "string\tplayer.name\tBob\\tthe\\nbuilder \\\\ \\xff"}));
}

TEST(PrefsStoreTest, LoadsAHandWrittenFile) {
    TempDir dir;
    const fs::path file = dir / "prefs.txt";
    // The reader accepts more than the writer produces: hex digits in either case, an escaped NUL,
    // and a float text such as 1e-45 that rounds to the smallest subnormal.
    WriteFile(file, MakeFile({"float\tf\t1e-45", "int\ti\t-2147483648", "string\ts\t\\x00\\xAB\\xaB é"}));
    LogCapture cap;
    PrefsStore store(file);
    EXPECT_TRUE(cap.Lines().empty()) << Joined(cap.Lines());
    EXPECT_EQ(store.GetInt("i"), INT_MIN);
    EXPECT_TRUE(SameBits(store.GetFloat("f"), std::numeric_limits<float>::denorm_min()));
    // The length is given because the text starts with a NUL and would otherwise be taken as
    // empty. The six bytes are NUL, ab, ab, a space and the two bytes of é.
    EXPECT_EQ(store.GetString("s"), std::string("\0\xab\xab \xc3\xa9", 6));
}

TEST(PrefsStoreTest, MissingKeysAndOtherTypesReadTheFallback) {
    // An empty path makes a store that serves from memory, which is enough here since nothing is
    // flushed.
    PrefsStore store{fs::path{}};
    EXPECT_EQ(store.GetInt("nope"), 0);
    EXPECT_EQ(store.GetInt("nope", -3), -3);
    EXPECT_EQ(store.GetFloat("nope"), 0.0f);
    EXPECT_EQ(store.GetFloat("nope", 2.5f), 2.5f);
    EXPECT_EQ(store.GetString("nope"), "");
    EXPECT_EQ(store.GetString("nope", "dflt"), "dflt");

    store.SetInt("i", 7);
    store.SetFloat("f", 1.5f);
    store.SetString("s", "text");
    // Values are not converted between types: an int 7 read as a float gives the fallback 9, not
    // 7.
    EXPECT_EQ(store.GetFloat("i", 9.0f), 9.0f);
    EXPECT_EQ(store.GetString("i", "x"), "x");
    EXPECT_EQ(store.GetInt("f", 9), 9);
    EXPECT_EQ(store.GetString("f", "x"), "x");
    EXPECT_EQ(store.GetInt("s", 9), 9);
    EXPECT_EQ(store.GetFloat("s", 9.0f), 9.0f);
}

TEST(PrefsStoreTest, SetReplacesValueAndTypeAndPersistsIt) {
    TempDir dir;
    const fs::path file = dir / "prefs.txt";
    {
        PrefsStore store(file);
        store.SetInt("k", 1);
        store.SetString("k", "now a string");
        EXPECT_EQ(store.GetInt("k", -1), -1);
        EXPECT_EQ(store.GetString("k"), "now a string");
        store.SetFloat("k", 0.25f);
        EXPECT_EQ(store.GetString("k", "gone"), "gone");
        EXPECT_EQ(store.GetFloat("k"), 0.25f);
        store.SetInt("k", 5);
        store.SetInt("k", 6);
        // A key has one entry whatever types it went through; types do not have separate key
        // spaces.
        ASSERT_EQ(store.Entries().size(), 1u);
        EXPECT_EQ(store.Entries()[0].type, Type::Int);
        EXPECT_EQ(store.Entries()[0].i, 6);
        // This key changes type before its first save, so the file must carry only the later type.
        store.SetString("t", "x");
        store.SetFloat("t", -2.0f);
        ASSERT_TRUE(store.Flush());
    }
    PrefsStore store(file);
    EXPECT_EQ(store.GetInt("k"), 6);
    EXPECT_EQ(store.GetFloat("t"), -2.0f);
    EXPECT_EQ(store.GetString("t", "none"), "none");
}

TEST(PrefsStoreTest, HasKeyDeleteKeyAndDeleteAll) {
    TempDir dir;
    const fs::path file = dir / "prefs.txt";
    {
        PrefsStore store(file);
        store.SetInt("i", 1);
        store.SetFloat("f", 1.0f);
        // An empty string is a stored value, so HasKey must still report it here and after
        // reloading.
        store.SetString("s", "");
        EXPECT_TRUE(store.HasKey("i"));
        EXPECT_TRUE(store.HasKey("f"));
        EXPECT_TRUE(store.HasKey("s"));
        EXPECT_FALSE(store.HasKey("x"));
        ASSERT_TRUE(store.Flush());

        store.DeleteKey("x");  // absent: changes nothing
        EXPECT_FALSE(store.Dirty());
        store.DeleteKey("f");
        EXPECT_TRUE(store.Dirty());
        EXPECT_FALSE(store.HasKey("f"));
        EXPECT_EQ(store.GetFloat("f", 3.0f), 3.0f);
        ASSERT_TRUE(store.Flush());
    }
    {
        PrefsStore store(file);
        EXPECT_TRUE(store.HasKey("i"));
        EXPECT_FALSE(store.HasKey("f"));
        EXPECT_TRUE(store.HasKey("s"));
        store.DeleteAll();
        EXPECT_TRUE(store.Dirty());
        EXPECT_TRUE(store.Entries().empty());
        ASSERT_TRUE(store.Flush());
        // Clearing an already empty store is no change, just like deleting an absent key.
        store.DeleteAll();
        EXPECT_FALSE(store.Dirty());
    }
    PrefsStore store(file);
    EXPECT_TRUE(store.Entries().empty());
    // Saving an empty store leaves a complete file with a header and an end line counting 0, not
    // an absent or zero-length one. A zero-length file would be treated as damaged on the next
    // start.
    EXPECT_EQ(ReadFile(file), MakeFile({}));
}

TEST(PrefsStoreTest, FlushWritesOnlyWhenDirty) {
    TempDir dir;
    // Two missing directory levels show both that a clean flush creates nothing and that a real
    // one creates the whole path.
    const fs::path file = dir / "deep" / "er" / "prefs.txt";
    PrefsStore store(file);
    EXPECT_FALSE(store.Dirty());
    EXPECT_TRUE(store.Flush());
    EXPECT_FALSE(fs::exists(file.parent_path())) << "a clean store wrote something";

    store.SetInt("a", 1);
    EXPECT_TRUE(store.Dirty());
    ASSERT_TRUE(store.Flush());  // creates the parent directories
    EXPECT_FALSE(store.Dirty());
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_TRUE(Temporaries(file).empty());

    // A clean store must not touch the file: put a marker there and flush.
    WriteFile(file, "marker");
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(ReadFile(file), "marker");

    // Setting the value a key already has changes nothing.
    store.SetInt("a", 1);
    EXPECT_FALSE(store.Dirty());
    // The value equals GetFloat's default, yet the key is new, so it must still be stored.
    store.SetFloat("z", 0.0f);
    ASSERT_TRUE(store.Flush());
    store.SetFloat("z", 0.0f);
    EXPECT_FALSE(store.Dirty());
    store.SetFloat("z", -0.0f);  // a different float
    EXPECT_TRUE(store.Dirty());
    store.SetInt("a", 2);
    ASSERT_TRUE(store.Flush());
    EXPECT_FALSE(store.Dirty());
    // The expected 2 also shows that the marker text was replaced once the store had something to
    // write.
    EXPECT_EQ(PrefsStore(file).GetInt("a"), 2);
    EXPECT_TRUE(Temporaries(file).empty());
}

TEST(PrefsStoreTest, EntriesAreSortedWithTheirValues) {
    PrefsStore store{fs::path{}};
    store.SetString("b", "bee");
    store.SetFloat("c", 0.1f);
    store.SetInt("a", -5);
    store.SetInt("\xc3\xa9", 1);
    store.SetInt("B", 2);
    auto entries = store.Entries();
    // The order is by unsigned byte value: "B" is 0x42, "a" 0x61, and the first byte of é 0xc3.
    // Comparing signed chars would put é first.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].key, "B");
    EXPECT_EQ(entries[1].key, "a");
    EXPECT_EQ(entries[1].type, Type::Int);
    EXPECT_EQ(entries[1].i, -5);
    EXPECT_EQ(entries[1].ValueText(), "-5");
    EXPECT_EQ(entries[2].key, "b");
    EXPECT_EQ(entries[2].type, Type::String);
    EXPECT_EQ(entries[2].s, "bee");
    EXPECT_EQ(entries[3].key, "c");
    EXPECT_EQ(entries[3].type, Type::Float);
    EXPECT_EQ(entries[3].f, 0.1f);
    EXPECT_EQ(entries[3].ValueText(), "0.1");
    EXPECT_STREQ(PrefsStore::Entry::TypeName(entries[3].type), "float");
    EXPECT_EQ(entries[4].key, "\xc3\xa9");
}

// A saved NaN or infinity would do wider harm: the loader rejects such a value as damage, and with
// it every other setting in the file.
TEST(PrefsStoreTest, RefusesNonFiniteFloats) {
    TempDir dir;
    const fs::path file = dir / "prefs.txt";
    PrefsStore store(file);
    store.SetFloat("kept", 1.5f);
    ASSERT_TRUE(store.Flush());
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (float f : bad) {
        LogCapture cap;
        store.SetFloat("kept", f);
        store.SetFloat("new", f);
        // One refusal for the existing key and one for the new key, each with its own line.
        EXPECT_EQ(cap.Count("prefs: refused"), 2u) << Joined(cap.Lines());
        EXPECT_EQ(cap.Lines().size(), 2u);
    }
    // A refused set leaves the old value in place, creates no key and does not make the store
    // dirty.
    EXPECT_EQ(store.GetFloat("kept"), 1.5f);
    EXPECT_FALSE(store.HasKey("new"));
    EXPECT_FALSE(store.Dirty());
}

// ---- damaged files ---------------------------------------------------------------------------

struct Damage {
    std::string name;
    std::string content;
};

std::vector<Damage> DamagedContents() {
    using namespace std::string_literals;
    // A valid file from which several damaged ones are derived, so each of those differs from
    // something loadable in one known way.
    const std::string good = MakeFile({"int\ta\t1", "string\tb\thello", "float\tc\t0.5"});
    std::string badSum = good;
    // Turns "hello" into "jello": the same length and valid text, so only the checksum can give it
    // away.
    badSum[badSum.find("hello")] = 'j';
    std::string crlf;
    for (char c : good) crlf += c == '\n' ? "\r\n"s : std::string(1, c);
    // With a fixed seed the standard generator yields the same bytes on each run, so a failure can
    // be repeated.
    std::mt19937 rng(1234);
    std::string random;
    for (int i = 0; i < 600; ++i) random += static_cast<char>(rng() & 0xFF);
    // Contents built by MakeFile have a matching checksum, so a parser that accepted the bad field
    // would load them and fail the test. The limits are tested one step outside: 2147483648 is
    // INT_MAX plus 1, and 1e39 is beyond the largest float.
    return {
        {"empty file", ""},
        {"not a prefs file", "hello world\n"},
        {"another program's ini", "[audio]\nvolume=80\n"},
        {"future version", MakeFile({"int\ta\t1"}, -1, "pitgrove-prefs\t2")},
        {"header only", "pitgrove-prefs\t1\n"},
        {"no final newline", good.substr(0, good.size() - 1)},
        {"torn in the middle", good.substr(0, good.size() / 2)},
        {"checksum mismatch", badSum},
        {"count too high", MakeFile({"int\ta\t1"}, 2)},
        {"count too low", MakeFile({"int\ta\t1", "int\tb\t2"}, 1)},
        {"end line missing a field", "pitgrove-prefs\t1\nend\t0\n"},
        {"uppercase checksum", "pitgrove-prefs\t1\nend\t0\t" +
                                   [] {
                                       // This is a valid empty file except for the letter case of
                                       // its sum. It relies on the sum holding at least one
                                       // letter; if a new header gave a sum of digits only,
                                       // upper-casing would change nothing and the file would
                                       // load.
                                       std::string h = Hex8(Crc32("pitgrove-prefs\t1\n"));
                                       for (char& c : h)
                                           c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                                       return h;
                                   }() +
                                   "\n"},
        {"data after the end line", good + "int\tz\t1\n"},
        {"two files glued", good + good},
        {"unknown type", MakeFile({"bool\ta\ttrue"})},
        {"int too large", MakeFile({"int\ta\t2147483648"})},
        {"int too small", MakeFile({"int\ta\t-2147483649"})},
        {"int with junk", MakeFile({"int\ta\t12x"})},
        {"int with space", MakeFile({"int\ta\t 12"})},
        {"empty int", MakeFile({"int\ta\t"})},
        {"float nan", MakeFile({"float\ta\tnan"})},
        {"float inf", MakeFile({"float\ta\tinf"})},
        {"float out of range", MakeFile({"float\ta\t1e39"})},
        {"float with junk", MakeFile({"float\ta\t1.5f"})},
        {"unknown escape", MakeFile({"string\ta\tx\\qy"})},
        {"escape cut short", MakeFile({"string\ta\tx\\"})},
        {"bad hex escape", MakeFile({"string\ta\t\\xZ1"})},
        {"bad escape in key", MakeFile({"int\ta\\\t1"})},
        {"two fields", MakeFile({"int\ta"})},
        {"four fields", MakeFile({"int\ta\t1\t2"})},
        {"duplicate key", MakeFile({"int\ta\t1", "string\ta\tx"})},
        {"raw control byte", MakeFile({"string\ta\tx\x01y"s})},
        {"windows line endings", crlf},
        {"non-UTF-8 junk", MakeFile({"string\ta\t\xff\xfe junk"s})},
        {"NUL bytes", "pitgrove-prefs\t1\n\0\0\0\0"s},
        {"random bytes", random},
    };
}

// Loading `content` must log one line, keep the file aside intact and start empty; a later save
// must write a good file.
void ExpectDamageHandled(const TempDir& dir, const std::string& content) {
    // The directory must hold no earlier kept copy, since the checks below expect exactly one.
    const fs::path file = dir / "prefs.txt";
    WriteFile(file, content);
    {
        LogCapture cap;
        PrefsStore store(file);
        auto lines = cap.Lines();
        // Asserted, not merely expected, because lines[0] is read below; the same goes for
        // kept[0].
        ASSERT_EQ(lines.size(), 1u) << Joined(lines);
        auto kept = KeptCopies(file);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_NE(lines[0].find("prefs: settings file '" + file.string() + "'"), std::string::npos)
            << lines[0];
        EXPECT_NE(lines[0].find("kept it as '" + kept[0].string() + "'"), std::string::npos) << lines[0];
        // Together with the check that follows, this shows a move: the bytes are intact under the
        // new name and the old name is free.
        EXPECT_EQ(ReadFile(kept[0]), content);
        EXPECT_FALSE(fs::exists(file));
        EXPECT_TRUE(store.Entries().empty());
        // Starting empty is not a change, so nothing is written until the game sets something.
        EXPECT_FALSE(store.Dirty());
        EXPECT_EQ(store.GetInt("a", -1), -1);

        store.SetInt("fresh", 1);
        ASSERT_TRUE(store.Flush());
        // The first save after damage must not touch the kept copy either.
        EXPECT_EQ(ReadFile(kept[0]), content);
    }
    // The first store has been destroyed, so this one sees only what reached the disk. It must
    // load silently, which proves that the damage is reported once and not on each start.
    LogCapture cap;
    PrefsStore store(file);
    EXPECT_TRUE(cap.Lines().empty()) << Joined(cap.Lines());
    EXPECT_EQ(store.GetInt("fresh"), 1);
    EXPECT_EQ(store.Entries().size(), 1u);
}

TEST(PrefsDamageTest, DamagedFilesAreKeptAsideAndTheStoreStartsEmpty) {
    QuietLog quiet;
    for (const auto& damage : DamagedContents()) {
        SCOPED_TRACE(damage.name);
        // A fresh directory for each case keeps the kept copies of one from being counted in the
        // next.
        TempDir dir;
        ExpectDamageHandled(dir, damage.content);
    }
}

TEST(PrefsDamageTest, TheLogLineSaysWhatWasWrong) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "empty"},
        {"pitgrove-prefs\t1\n", "truncated"},
        {MakeFile({"int\ta\t1"}, -1, "pitgrove-prefs\t9"), "unsupported format version '9'"},
        {MakeFile({"int\ta\t99999999999"}), "line 2: bad int value '99999999999'"},
        {MakeFile({"float\tb\t1", "int\ta\tx"}), "line 3: bad int value 'x'"},
        {MakeFile({"int\ta\t1"}, 3), "counts 3 entries"},
        {"pitgrove-prefs\t1\nend\t0\t00000000\n", "checksum mismatch"},
        {MakeFile({"string\ta\t\xff"}), "not UTF-8"},
    };
    for (const auto& [content, text] : cases) {
        SCOPED_TRACE(text);
        TempDir dir;
        WriteFile(dir / "prefs.txt", content);
        LogCapture cap;
        PrefsStore store(dir / "prefs.txt");
        ASSERT_EQ(cap.Lines().size(), 1u);
        EXPECT_TRUE(cap.Contains(text)) << cap.Lines()[0];
        EXPECT_TRUE(cap.Contains("started with empty settings")) << cap.Lines()[0];
    }
}

TEST(PrefsDamageTest, EveryTruncationIsDetected) {
    QuietLog quiet;
    TempDir dir;
    const fs::path file = dir / "prefs.txt";
    {
        PrefsStore store(file);
        store.SetInt("an int", -123456);
        store.SetFloat("a float", 0.333f);
        store.SetString("a string", "tab\there, newline\nthere");
        ASSERT_TRUE(store.Flush());
    }
    const std::string good = ReadFile(file);
    // Runs from the empty file to the one lacking just its final newline. The full length is left
    // out because that file is valid.
    for (size_t len = 0; len < good.size(); ++len) {
        SCOPED_TRACE("first " + std::to_string(len) + " bytes");
        WriteFile(file, good.substr(0, len));
        LogCapture cap;
        PrefsStore store(file);
        ASSERT_EQ(cap.Lines().size(), 1u) << Joined(cap.Lines());
        EXPECT_TRUE(store.Entries().empty());
        // Without this each of the tested lengths would leave another copy in the directory.
        for (const auto& kept : KeptCopies(file)) fs::remove(kept);
    }
}

TEST(PrefsDamageTest, EverySingleBitFlipIsDetected) {
    QuietLog quiet;
    TempDir dir;
    const fs::path file = dir / "prefs.txt";
    {
        PrefsStore store(file);
        store.SetInt("volume", 80);
        store.SetFloat("fov", 72.5f);
        store.SetString("name", "Digger");
        ASSERT_TRUE(store.Flush());
    }
    const std::string good = ReadFile(file);
    for (size_t pos = 0; pos < good.size(); ++pos) {
        // Flips two different bits per byte instead of all eight: byte 0 gets bits 0 and 5, byte 3
        // gets bits 3 and 0. Any eight neighbouring bytes cover each bit position. Bit 5 turns a
        // checksum digit 'a' into 'A', which is why the loader has to reject upper-case sums.
        for (int bit : {static_cast<int>(pos % 8), static_cast<int>((pos + 5) % 8)}) {
            SCOPED_TRACE("byte " + std::to_string(pos) + " bit " + std::to_string(bit));
            std::string bad = good;
            bad[pos] = static_cast<char>(bad[pos] ^ (1 << bit));
            WriteFile(file, bad);
            LogCapture cap;
            PrefsStore store(file);
            ASSERT_EQ(cap.Lines().size(), 1u) << Joined(cap.Lines());
            EXPECT_TRUE(store.Entries().empty());
            for (const auto& kept : KeptCopies(file)) fs::remove(kept);
        }
    }
}

TEST(PrefsDamageTest, ADirectoryInPlaceOfTheFileIsMovedAside) {
    TempDir dir;
    const fs::path file = dir / "prefs.txt";
    fs::create_directories(file);
    // A file inside shows that the directory is moved whole, not emptied or deleted.
    WriteFile(file / "inside", "keep me");
    {
        LogCapture cap;
        PrefsStore store(file);
        ASSERT_EQ(cap.Lines().size(), 1u) << Joined(cap.Lines());
        EXPECT_TRUE(cap.Contains("is a directory"));
        auto kept = KeptCopies(file);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(ReadFile(kept[0] / "inside"), "keep me");
        store.SetString("k", "v");
        ASSERT_TRUE(store.Flush());
    }
    EXPECT_EQ(PrefsStore(file).GetString("k"), "v");
}

// A huge file is refused by its size, before any of it is read (a sparse file: no real gigabytes).
TEST(PrefsDamageTest, AFileFarLargerThanSettingsIsKeptAsideUnread) {
    TempDir dir;
    const fs::path file = dir / "prefs.txt";
    // 3 GiB, or 3221225472 bytes. The shift is done in off_t because the result does not fit in a
    // 32-bit int.
    const off_t huge = off_t{3} << 30;
    // The file starts with valid content before it is stretched.
    WriteFile(file, MakeFile({"int\tlevelno\t4"}));
    ASSERT_EQ(::truncate(file.c_str(), huge), 0);
    {
        LogCapture cap;
        PrefsStore store(file);
        ASSERT_EQ(cap.Lines().size(), 1u) << Joined(cap.Lines());
        EXPECT_TRUE(cap.Contains(std::to_string(huge) + " bytes")) << cap.Lines()[0];
        EXPECT_TRUE(cap.Contains("started with empty settings")) << cap.Lines()[0];
        EXPECT_TRUE(store.Entries().empty());
        auto kept = KeptCopies(file);
        ASSERT_EQ(kept.size(), 1u);
        // Checks the size alone, since reading the copy back would pull all 3 GiB into memory.
        EXPECT_EQ(fs::file_size(kept[0]), static_cast<std::uintmax_t>(huge));
        EXPECT_FALSE(fs::exists(file));
        store.SetInt("levelno", 1);
        ASSERT_TRUE(store.Flush());
    }
    EXPECT_EQ(PrefsStore(file).GetInt("levelno"), 1);
}

// The size limit leaves room for any settings the game writes: a long value near it loads.
TEST(PrefsDamageTest, AFileJustUnderTheSizeLimitLoads) {
    TempDir dir;
    const fs::path file = dir / "prefs.txt";
    // The 100 spare bytes cover everything around the value: 17 for the header, 13 for the rest of
    // the entry line and 15 for the end line, 45 in all. The file ends up 55 bytes below the
    // limit, as 'x' needs no escape.
    const std::string value(PrefsStore::kMaxFileBytes - 100, 'x');
    {
        PrefsStore store(file);
        store.SetString("long", value);
        ASSERT_TRUE(store.Flush());
    }
    ASSERT_LE(fs::file_size(file), PrefsStore::kMaxFileBytes);
    LogCapture cap;
    PrefsStore store(file);
    EXPECT_TRUE(cap.Lines().empty()) << Joined(cap.Lines());
    EXPECT_EQ(store.GetString("long"), value);
}

TEST(PrefsDamageTest, ALaterDamageNeverOverwritesAnEarlierKeptCopy) {
    TempDir dir;
    const fs::path file = dir / "prefs.txt";
    // Copies that already hold the names this second and the next ones would get.
    const long long now = static_cast<long long>(std::time(nullptr));
    // Three seconds are covered because the clock may tick on between here and the two loads.
    // Taking both the plain name and the "-2" name forces the store past its first two choices.
    for (long long t = now; t < now + 3; ++t) {
        WriteFile(dir / ("prefs.txt.damaged-" + std::to_string(t)), "decoy " + std::to_string(t));
        WriteFile(dir / ("prefs.txt.damaged-" + std::to_string(t) + "-2"), "decoy2 " + std::to_string(t));
    }
    const std::string first = "first damage\n";
    const std::string second = MakeFile({"int\tx\tnope"});
    // Opened and destroyed at once: the constructor alone moves the damaged file, which frees the
    // name for the second one.
    WriteFile(file, first);
    { PrefsStore store(file); }
    WriteFile(file, second);
    {
        LogCapture cap;
        PrefsStore store(file);
        EXPECT_EQ(cap.Lines().size(), 1u);
    }
    auto kept = KeptCopies(file);
    // Six decoys, two for each of three seconds, and the two damaged files. An overwritten copy
    // would make this fewer.
    ASSERT_EQ(kept.size(), 8u);
    int firsts = 0, seconds = 0;
    for (const auto& k : kept) {
        std::string c = ReadFile(k);
        firsts += c == first;
        seconds += c == second;
        // Whatever is not one of the two damaged files must still be an untouched decoy.
        if (c != first && c != second) {
            EXPECT_EQ(c.rfind("decoy", 0), 0u) << k;
        }
    }
    EXPECT_EQ(firsts, 1);
    EXPECT_EQ(seconds, 1);
    for (long long t = now; t < now + 3; ++t)
        EXPECT_EQ(ReadFile(dir / ("prefs.txt.damaged-" + std::to_string(t))), "decoy " + std::to_string(t));
}

TEST(PrefsDamageTest, AnUnreadableFileIsMovedAside) {
    TempDir dir;
    const fs::path file = dir / "prefs.txt";
    WriteFile(file, MakeFile({"int\ta\t1"}));
    fs::permissions(file, fs::perms::none);
    // Declared after the TempDir, so it is destroyed first and the directory is cleaned up with
    // full privileges again.
    NoPermissionOverride asUser;
    // Opens the file as the store would; if that works, the condition under test cannot be set up
    // here.
    if (int fd = ::open(file.c_str(), O_RDONLY); fd >= 0) {
        ::close(fd);
        GTEST_SKIP() << "this process reads files whatever their permissions";
    }
    LogCapture cap;
    PrefsStore store(file);
    ASSERT_EQ(cap.Lines().size(), 1u) << Joined(cap.Lines());
    EXPECT_TRUE(cap.Contains("cannot be read"));
    // Moving a file needs write permission on its directory, not on the file, so this works even
    // though the content cannot be read.
    EXPECT_EQ(KeptCopies(file).size(), 1u);
    EXPECT_TRUE(store.Entries().empty());
}

TEST(PrefsDamageTest, ADamagedFileThatCannotBeMovedIsNeverSavedOver) {
    TempDir dir;
    const fs::path sub = dir / "locked";
    const fs::path file = sub / "prefs.txt";
    fs::create_directories(sub);
    // An entry but no end line, which the loader treats as truncated.
    const std::string damaged = "pitgrove-prefs\t1\nint\ta\t1\n";
    WriteFile(file, damaged);
    // Read and search permission let the store find and read the file, while the missing write
    // permission blocks renaming and creating.
    fs::permissions(sub, fs::perms::owner_read | fs::perms::owner_exec);
    {
        NoPermissionOverride asUser;
        if (!CannotCreateIn(sub)) GTEST_SKIP() << "this process writes whatever the permissions";
        LogCapture cap;
        PrefsStore store(file);
        ASSERT_EQ(cap.Lines().size(), 1u) << Joined(cap.Lines());
        EXPECT_TRUE(cap.Contains("could not move it aside"));
        EXPECT_TRUE(store.Entries().empty());

        // Makes the store dirty, because a clean one would have nothing to flush and would report
        // success.
        store.SetInt("new", 5);
        cap.Clear();
        EXPECT_FALSE(store.Flush());
        EXPECT_EQ(cap.Lines().size(), 1u) << Joined(cap.Lines());
        // Losing the new value for now is preferred to losing the damaged file: the flush fails,
        // the old bytes stay, and the store remains dirty for a later try.
        EXPECT_EQ(ReadFile(file), damaged);
        EXPECT_TRUE(store.Dirty());

        // The owner may change the mode even with the privileges dropped. The next flush first
        // moves the damaged file and only then saves.
        fs::permissions(sub, fs::perms::owner_all);
        cap.Clear();
        ASSERT_TRUE(store.Flush());
        EXPECT_TRUE(cap.Contains("moved the damaged settings file")) << Joined(cap.Lines());
    }
    auto kept = KeptCopies(file);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadFile(kept[0]), damaged);
    EXPECT_EQ(PrefsStore(file).GetInt("new"), 5);
}

// ---- failures to write -----------------------------------------------------------------------

TEST(PrefsWriteFailureTest, UnwritableDirectoryFailsLoudlyAndKeepsTheValues) {
    TempDir dir;
    const fs::path sub = dir / "readonly";
    const fs::path file = sub / "prefs.txt";
    fs::create_directories(sub);
    {
        PrefsStore store(file);
        store.SetInt("old", 1);
        ASSERT_TRUE(store.Flush());
    }
    const std::string before = ReadFile(file);
    // The existing file can still be loaded, so the store starts with "old", but no new file can
    // be made beside it.
    fs::permissions(sub, fs::perms::owner_read | fs::perms::owner_exec);
    NoPermissionOverride asUser;
    if (!CannotCreateIn(sub)) GTEST_SKIP() << "this process writes whatever the permissions";

    PrefsStore store(file);
    store.SetInt("volume", 80);
    store.SetString("name", "Digger");
    LogCapture cap;
    EXPECT_FALSE(store.Flush());
    ASSERT_EQ(cap.Lines().size(), 1u) << Joined(cap.Lines());
    EXPECT_TRUE(cap.Contains("prefs: could not save settings to '" + file.string() + "'")) << cap.Lines()[0];
    EXPECT_TRUE(cap.Contains("Permission denied")) << cap.Lines()[0];
    // A failed flush must keep the store dirty; otherwise the next one would skip the write and
    // the change would be lost without notice.
    EXPECT_TRUE(store.Dirty());
    EXPECT_EQ(store.GetInt("volume"), 80);
    EXPECT_EQ(store.GetString("name"), "Digger");
    EXPECT_EQ(store.GetInt("old"), 1);
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_TRUE(Temporaries(file).empty());

    // Once the directory can be written again, the next flush saves everything and says so.
    fs::permissions(sub, fs::perms::owner_all);
    // Drops the failure line so that the count below sees only the message about recovery.
    cap.Clear();
    ASSERT_TRUE(store.Flush());
    ASSERT_EQ(cap.Lines().size(), 1u) << Joined(cap.Lines());
    EXPECT_TRUE(cap.Contains("prefs: saved settings to '" + file.string() + "' again")) << cap.Lines()[0];
    EXPECT_FALSE(store.Dirty());
    PrefsStore again(file);
    EXPECT_EQ(again.GetInt("volume"), 80);
    EXPECT_EQ(again.GetString("name"), "Digger");
}

TEST(PrefsWriteFailureTest, AParentThatIsAFileFailsLoudly) {
    TempDir dir;
    WriteFile(dir / "blocker", "a file, not a directory");
    const fs::path file = dir / "blocker" / "sub" / "prefs.txt";
    LogCapture cap;
    PrefsStore store(file);
    // A path leading through a plain file counts as having no settings yet, so trouble is reported
    // only when saving.
    EXPECT_TRUE(cap.Lines().empty()) << Joined(cap.Lines());
    store.SetFloat("f", 2.0f);
    EXPECT_FALSE(store.Flush());
    ASSERT_EQ(cap.Lines().size(), 1u) << Joined(cap.Lines());
    EXPECT_TRUE(cap.Contains("cannot create directory"));
    EXPECT_TRUE(store.Dirty());
    EXPECT_EQ(store.GetFloat("f"), 2.0f);
    EXPECT_EQ(ReadFile(dir / "blocker"), "a file, not a directory");
}

// The frame loop saves through FlushWhenDue: a data directory that cannot be written costs one
// line when saving starts failing and one when it works again, with retries spaced out between.
TEST(PrefsWriteFailureTest, FrameLoopRetriesAreSpacedOutAndQuietUntilSavingWorksAgain) {
    using namespace std::chrono_literals;
    TempDir dir;
    const fs::path data = dir / "data";
    WriteFile(data, "a file where the data directory should be");
    const fs::path file = data / "prefs.txt";
    PrefsStore store(file);
    LogCapture cap;
    // Time is passed in, not read from the clock, so a minute of frames takes no real waiting. The
    // start lies well past the clock's zero, so no earlier time is involved.
    const auto t0 = PrefsStore::Clock::time_point{} + 1000s;
    const auto frame = std::chrono::duration_cast<PrefsStore::Clock::duration>(std::chrono::duration<double>(1.0 / 60));

    // A minute of frames, each changing progress, while the directory cannot be made.
    auto at = t0;
    // 3600 frames at 1/60 s make 60 seconds. The value changes in every frame, so the store is
    // dirty throughout and only the retry schedule holds back attempts.
    for (int i = 0; i < 3600; ++i, at += frame) {
        store.SetInt("frame", i);
        EXPECT_FALSE(store.FlushWhenDue(at));
    }
    ASSERT_EQ(cap.Lines().size(), 1u) << Joined(cap.Lines());
    EXPECT_TRUE(cap.Contains("could not save settings to '" + file.string() + "'"));
    EXPECT_EQ(store.GetInt("frame"), 3599);

    // Mended, the settings are saved at the next retry, at most kLastRetry later.
    fs::remove(data);
    fs::create_directories(data);
    const auto mended = at;
    bool saved = false;
    // The extra second is slack for frame rounding. The step also runs after the successful frame,
    // so at then points to the following one.
    for (; !saved && at <= mended + PrefsStore::kLastRetry + 1s; at += frame) saved = store.FlushWhenDue(at);
    ASSERT_TRUE(saved) << "not saved within a retry of the mend";
    ASSERT_EQ(cap.Lines().size(), 2u) << Joined(cap.Lines());
    EXPECT_TRUE(cap.Contains("saved settings to '" + file.string() + "' again"));
    EXPECT_EQ(PrefsStore(file).GetInt("frame"), 3599);

    // Working again, a change is saved in the very next frame.
    store.SetInt("frame", 1);
    // Success also ends the waiting: the store does not keep the long delay it had built up.
    EXPECT_TRUE(store.FlushWhenDue(at));
    EXPECT_EQ(PrefsStore(file).GetInt("frame"), 1);
    EXPECT_EQ(cap.Lines().size(), 2u) << Joined(cap.Lines());
}

TEST(PrefsWriteFailureTest, FrameLoopRetriesWaitOneSecondAndThenTwiceAsLongEachTime) {
    using namespace std::chrono_literals;
    QuietLog quiet;
    TempDir dir;
    const fs::path data = dir / "data";
    WriteFile(data, "a file where the data directory should be");
    PrefsStore store(data / "prefs.txt");
    store.SetInt("levelno", 3);
    const auto t0 = PrefsStore::Clock::time_point{} + 1000s;
    // Tries at 0, 1, 3 and 7 s are 1, 2 and 4 s apart, so the next wait is 8 s and ends at 15 s.
    // False means either a failed try or one not yet due, so the checks just before and exactly at
    // 15 s are what pin the schedule.
    for (auto t : {0s, 1s, 3s, 7s}) EXPECT_FALSE(store.FlushWhenDue(t0 + t));
    // After four failures the next try is 8 s away: mended now, nothing is saved before it.
    fs::remove(data);
    fs::create_directories(data);
    EXPECT_FALSE(store.FlushWhenDue(t0 + 15s - 1ms));
    EXPECT_FALSE(fs::exists(data / "prefs.txt"));
    EXPECT_TRUE(store.FlushWhenDue(t0 + 15s));
    EXPECT_EQ(PrefsStore(data / "prefs.txt").GetInt("levelno"), 3);
}

TEST(PrefsWriteFailureTest, ChangesThatCouldNeverBeSavedAreNamedLostWhenTheStoreCloses) {
    TempDir dir;
    WriteFile(dir / "blocker", "not a directory");
    const fs::path file = dir / "blocker" / "prefs.txt";
    LogCapture cap;
    {
        PrefsStore store(file);
        store.SetInt("levelno", 4);
        EXPECT_FALSE(store.Flush());
    }
    // One line from the failed flush and one from the destructor, which is why the store lives in
    // an inner block.
    ASSERT_EQ(cap.Lines().size(), 2u) << Joined(cap.Lines());
    EXPECT_TRUE(cap.Contains("could not be saved to '" + file.string() + "' and are lost"));
}

TEST(PrefsStoreTest, LeftoverTemporariesOfDeadWritersAreRemoved) {
    TempDir dir;
    const fs::path file = dir / "prefs.txt";
    pid_t dead = ::fork();
    // _exit ends the child without running the test program's exit handlers or flushing its copied
    // buffers.
    if (dead == 0) ::_exit(0);
    ASSERT_GT(dead, 0);
    // Reaping is needed as well: until then the child is a zombie and its process id still exists.
    ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
    const fs::path stale = dir / ("prefs.txt.tmp-" + std::to_string(dead) + "-3");
    // Carries this process's own id, so its writer is alive and the file may be in use; it must
    // stay. The next one belongs to another settings file, so it must stay whatever its id says.
    const fs::path mine = dir / ("prefs.txt.tmp-" + std::to_string(::getpid()) + "-999");
    const fs::path other = dir / "other.txt.tmp-1-1";
    WriteFile(stale, "half a fi");
    WriteFile(mine, "in flight");
    WriteFile(other, "not ours");
    // The cleanup happens on opening, before anything is saved.
    PrefsStore store(file);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(mine));
    EXPECT_TRUE(fs::exists(other));
}

// ---- crash safety ----------------------------------------------------------------------------

constexpr int kCrashKeys = 50;

std::string LongValue(int generation) {
    std::string unit = "generation " + std::to_string(generation) + " \t\n\\ ключ ";
    std::string s;
    // Lengths run from about 20000 to 38000 bytes and drop back every seventh generation, so a
    // shorter file also follows a longer one and a leftover tail would be noticed. The text
    // depends only on the generation, so the parent can rebuild it for comparison.
    const size_t size = 20000 + static_cast<size_t>(generation % 7) * 3000;
    while (s.size() < size) s += unit;
    return s;
}

// Differs from generation numbers, which start at 0, and from -1, which stands for no file yet.
constexpr int kWriterReady = -2;

// Runs in the forked child until killed: says it is ready on `report`, then each flush stores one
// consistent generation and reports it.
[[noreturn]] void WriteGenerationsForever(const fs::path& file, int report) {
    Log::SetEcho(true);
    PrefsStore store(file);
    // Carries on after the generation found on disk, so numbers keep rising across killed writers;
    // with no file, -1 + 1 gives 0.
    int generation = store.GetInt("gen", -1) + 1;
    if (::write(report, &kWriterReady, sizeof kWriterReady) != sizeof kWriterReady) ::_exit(4);
    while (true) {
        // All keys get the same generation before the flush, so any mixture found later means that
        // a partly written state became visible.
        for (int k = 0; k < kCrashKeys; ++k) store.SetInt("k" + std::to_string(k), generation);
        store.SetFloat("half", static_cast<float>(generation) * 0.5f);
        store.SetString("long", LongValue(generation));
        store.SetInt("gen", generation);
        if (!store.Flush()) ::_exit(3);
        // Reported only after the flush returns. The file can therefore be at most one generation
        // ahead of the last report, and it must not be behind it.
        if (::write(report, &generation, sizeof generation) != sizeof generation) ::_exit(4);
        ++generation;
    }
}

TEST(PrefsCrashTest, AWriterKilledAtAnyMomentLeavesAnOldOrNewCompleteGeneration) {
    TempDir dir;
    const fs::path file = dir / "prefs.txt";
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayUs(0, 20000);

    const auto start = std::chrono::steady_clock::now();
    int onDisk = -1;  // generation in the file after the last round; -1: no file yet
    int rounds = 0, killedMidWrite = 0, changed = 0;
    // About 2.5 s of kills; longer (up to 10 s) only on a machine so slow that few writes completed.
    while (rounds < 2000) {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        // Enough rounds alone prove little, so the loop also waits for more than 20 generations on
        // disk and at least five kills during a write. The ten-second limit ends it in any case.
        const bool enough = rounds >= 60 && onDisk > 20 && killedMidWrite >= 5;
        if ((enough && elapsed > std::chrono::milliseconds(2500)) || elapsed > std::chrono::seconds(10))
            break;
        ++rounds;
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            WriteGenerationsForever(file, fds[1]);
        }
        ::close(fds[1]);
        // The random delay starts once the writer is in its loop, so the kills land among writes.
        pollfd ready{fds[0], POLLIN, 0};
        // The time limit turns a stuck writer into a failure instead of a hanging test.
        int ok = ::poll(&ready, 1, 10000);
        int marker = 0;
        if (ok != 1 || ::read(fds[0], &marker, sizeof marker) != sizeof marker || marker != kWriterReady) {
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            FAIL() << "the writer did not start, status " << status;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // An exit with 3 or 4 means that the writer met an error of its own, which must not pass
        // for a kill.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped by itself, status " << status;

        // Starts from the previous round's value, because a child killed before its first report
        // has finished nothing new. The loop below ends at end of file, which comes only because
        // the parent closed its own write end and the child is dead.
        int reported = onDisk;  // the last generation the child finished writing
        int g = 0;
        while (::read(fds[0], &g, sizeof g) == sizeof g) reported = g;
        ::close(fds[0]);
        // Must be counted before the store below is opened, since opening removes a dead writer's
        // temporary files.
        if (!Temporaries(file).empty()) ++killedMidWrite;

        LogCapture cap;
        PrefsStore store(file);
        ASSERT_TRUE(cap.Lines().empty()) << "round " << rounds << ":\n" << Joined(cap.Lines());
        ASSERT_TRUE(KeptCopies(file).empty());
        EXPECT_TRUE(Temporaries(file).empty()) << "the dead writer's temporary file was not cleaned up";

        // No file is acceptable only while no write has ever finished; the kill then came before
        // the first generation was in place.
        if (!fs::exists(file)) {
            ASSERT_EQ(onDisk, -1) << "the file vanished";
            ASSERT_EQ(reported, -1) << "a finished write is not on disk";
            ASSERT_TRUE(store.Entries().empty());
            continue;
        }
        // If the child reported 2 and died after generation 3 was in place but before reporting
        // it, the file holds 3 and reported is 2. Both 2 and 3 are correct then.
        const int gen = store.GetInt("gen", -1);
        // The finished generation, or the one being written when the kill came.
        ASSERT_TRUE(gen == reported || gen == reported + 1)
            << "round " << rounds << ": file holds " << gen << ", last finished " << reported;
        // The numbered keys plus "half", "long" and "gen".
        ASSERT_EQ(store.Entries().size(), static_cast<size_t>(kCrashKeys + 3));
        for (int k = 0; k < kCrashKeys; ++k) ASSERT_EQ(store.GetInt("k" + std::to_string(k), -1), gen) << k;
        ASSERT_EQ(store.GetFloat("half"), static_cast<float>(gen) * 0.5f);
        ASSERT_EQ(store.GetString("long"), LongValue(gen));
        changed += gen != onDisk;
        onDisk = gen;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "[ info     ] %d kills in %.1f s, %d generations on disk, %d rounds saw a new one, %d kills "
        "landed mid-write\n",
        rounds, seconds, onDisk + 1, changed, killedMidWrite);
    // These two checks guard the test itself: with too few writes, or no kill during one, all the
    // checks above could pass without having met the dangerous moment.
    EXPECT_GT(onDisk, 10) << "the writer hardly wrote anything: the test proved little";
    EXPECT_GT(killedMidWrite, 0) << "no kill landed during a write: the test proved little";
}

// ---- threads ---------------------------------------------------------------------------------

TEST(PrefsStoreTest, ConcurrentSetsAndFlushesStayConsistent) {
    TempDir dir;
    const fs::path file = dir / "prefs.txt";
    LogCapture cap;
    PrefsStore store(file);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The number t is captured by value because the loop changes it while the threads run; the
        // store is shared by reference and outlives them, as they are joined below.
        threads.emplace_back([&store, t] {
            for (int i = 0; i < 300; ++i) {
                store.SetInt("t" + std::to_string(t) + ".i", i);
                store.SetString("t" + std::to_string(t) + ".s", std::string(static_cast<size_t>(i), 'x'));
                (void)store.GetInt("t0.i");
                // Flushes at 0, 50 and so on up to 250, six per thread, so saves overlap with the
                // other threads' changes.
                if (i % 50 == 0) {
                    EXPECT_TRUE(store.Flush());
                }
            }
        });
    }
    for (auto& th : threads) th.join();
    // Needed for the changes made after the last flush inside the threads, such as the final value
    // 299.
    ASSERT_TRUE(store.Flush());
    EXPECT_FALSE(store.Dirty());
    EXPECT_TRUE(cap.Lines().empty()) << Joined(cap.Lines());
    PrefsStore again(file);
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(again.GetInt("t" + std::to_string(t) + ".i"), 299);
        EXPECT_EQ(again.GetString("t" + std::to_string(t) + ".s"), std::string(299, 'x'));
    }
    EXPECT_TRUE(Temporaries(file).empty());
}

// ---- the facade ------------------------------------------------------------------------------

class PrefsFacadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Detaching comes first so that DeleteAll clears the facade's in-memory values; the other
        // way round it would wipe a store that was still attached.
        Prefs::Attach(nullptr);
        Prefs::DeleteAll();
    }
    void TearDown() override {
        // The facade's state is static, so values left here would be seen by whatever test runs
        // next.
        Prefs::Attach(nullptr);
        Prefs::DeleteAll();
    }
};

TEST_F(PrefsFacadeTest, WithoutAStoreReadsFallBackAndWritesStayInMemory) {
    EXPECT_EQ(Prefs::Current(), nullptr);
    EXPECT_EQ(Prefs::GetInt("missing"), 0);
    EXPECT_EQ(Prefs::GetInt("missing", 4), 4);
    EXPECT_EQ(Prefs::GetFloat("missing", 0.5f), 0.5f);
    EXPECT_EQ(Prefs::GetString("missing", "d"), "d");
    EXPECT_FALSE(Prefs::HasKey("missing"));

    Prefs::SetInt("i", 3);
    Prefs::SetFloat("f", 1.25f);
    Prefs::SetString("s", "str");
    EXPECT_EQ(Prefs::GetInt("i"), 3);
    EXPECT_EQ(Prefs::GetFloat("f"), 1.25f);
    EXPECT_EQ(Prefs::GetString("s"), "str");
    EXPECT_TRUE(Prefs::HasKey("s"));
    Prefs::Save();  // nothing to save to; must not crash
    Prefs::DeleteKey("i");
    EXPECT_FALSE(Prefs::HasKey("i"));
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("s"));
    EXPECT_EQ(Prefs::Current(), nullptr);
}

TEST_F(PrefsFacadeTest, ForwardsToTheAttachedStoreAndSaves) {
    TempDir dir;
    const fs::path file = dir / "prefs.txt";
    Prefs::SetInt("memory.only", 1);
    {
        PrefsStore store(file);
        Prefs::Attach(&store);
        EXPECT_EQ(Prefs::Current(), &store);
        // Values set before attaching are neither copied into the store nor visible through it.
        EXPECT_FALSE(Prefs::HasKey("memory.only"));
        Prefs::SetInt("volume", 70);
        Prefs::SetFloat("fov", 90.0f);
        Prefs::SetString("name", "Digger");
        EXPECT_EQ(store.GetInt("volume"), 70);
        EXPECT_EQ(Prefs::GetFloat("fov"), 90.0f);
        Prefs::DeleteKey("name");
        EXPECT_FALSE(store.HasKey("name"));
        EXPECT_TRUE(store.Dirty());
        Prefs::Save();
        EXPECT_FALSE(store.Dirty());

        Prefs::Attach(nullptr);
        // Detaching brings the in-memory values back unchanged.
        EXPECT_EQ(Prefs::GetInt("memory.only"), 1);
        // Attached again so that the store is destroyed while in use, which is the case checked
        // after the block. A pointer left behind would make the next facade call use a dead
        // object.
        Prefs::Attach(&store);
    }
    // A destroyed store detaches itself.
    EXPECT_EQ(Prefs::Current(), nullptr);
    // The facade is back to its in-memory values, which did not receive what was set while the
    // store was attached.
    EXPECT_EQ(Prefs::GetInt("volume", -1), -1);

    PrefsStore reloaded(file);
    EXPECT_EQ(reloaded.GetInt("volume"), 70);
    EXPECT_EQ(reloaded.GetFloat("fov"), 90.0f);
    EXPECT_FALSE(reloaded.HasKey("name"));
}

}  // namespace
}  // namespace pg
