/*
 * Reads a script, checks it and plays it against the engine. Parse splits each line into words and
 * compiles it into an action that holds the converted values, so a mistake in wording is reported
 * with its line number before any frame runs. Run then calls the actions in order and stops at the
 * first failure. Objects and components are looked up as a line runs, because scenes change under
 * the script. Added commands, dump sections and the scene table are shared by all drivers and must
 * be registered before Parse. Throughout, an empty string means success.
 */
#include "app/ScriptDriver.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/VirtualAxes.h"
#include "game/levelflow/EventManager.h"

namespace pg {
namespace {

// A static inside a function is built on first use, so registration does not depend on the order
// in which files are initialised. Added expectations are kept under their full name, such as
// "expect near".
std::map<std::string, ScriptDriver::Command>& ExtraCommands() {
    static std::map<std::string, ScriptDriver::Command> m;
    return m;
}
// Empty until SetSceneTable is called, and tested for that before use.
std::function<bool(int)>& SceneTable() {
    static std::function<bool(int)> isScene;
    return isScene;
}
// A vector, not a map, so the dump keeps the order of registration.
std::vector<std::pair<std::string, ScriptDriver::DumpSection>>& DumpSections() {
    static std::vector<std::pair<std::string, ScriptDriver::DumpSection>> v;
    return v;
}

using Action = ScriptCommand::Action;
// Checks a line's words and converts them, once: the action it makes runs with those values.
using Compiler = std::function<std::string(const std::vector<std::string>&, Action&)>;

bool IsBool(const std::string& s) { return s == "true" || s == "false"; }

// Both ends count: lo 1 and hi 2 accept one or two words.
std::string Need(const std::vector<std::string>& a, size_t lo, size_t hi, const char* usage) {
    if (a.size() < lo || a.size() > hi) return std::string("usage: ") + usage;
    return "";
}

// The longest wait, in seconds, whose frames the frame counter can count.
constexpr double kLongestWait = std::numeric_limits<int>::max() * ScriptDriver::kFrameDelta;

std::string CompilePrefs(const std::vector<std::string>& a, Action& act) {
    if (auto e = Need(a, 3, 3, "prefs KEY int|float|string VALUE"); !e.empty()) return e;
    // Copied because the action runs long after the words passed in are gone.
    const std::string key = a[0];
    if (a[1] == "int") {
        int v;
        if (!ScriptDriver::ParseInt(a[2], v)) return "not an int: " + a[2];
        // The comma runs the setter and then yields the empty string that means success.
        act = [key, v](ScriptDriver&) { return Prefs::SetInt(key, v), std::string(); };
    } else if (a[1] == "float") {
        float v;
        if (!ScriptDriver::ParseNumber(a[2], v)) return "not a float (finite, in a float's range): " + a[2];
        act = [key, v](ScriptDriver&) { return Prefs::SetFloat(key, v), std::string(); };
    } else if (a[1] == "string") {
        act = [key, v = a[2]](ScriptDriver&) { return Prefs::SetString(key, v), std::string(); };
    } else {
        return "type must be int, float or string, not " + a[1];
    }
    return "";
}

std::string CompileLoad(const std::vector<std::string>& a, Action& act) {
    int index;
    if (auto e = Need(a, 1, 1, "load INDEX"); !e.empty()) return e;
    if (!ScriptDriver::ParseInt(a[0], index)) return "not a scene index: " + a[0];
    // Skipped when no table is set; the engine is then asked when the line runs.
    if (SceneTable() && !SceneTable()(index)) return "no scene with build index " + a[0];
    act = [index](ScriptDriver& d) -> std::string {
        // A second test, against the scenes this engine really has, since the table may know more
        // of them or may not be set.
        if (!d.GetEngine().IsRegistered(index)) return "no scene with build index " + std::to_string(index);
        SceneManager::LoadScene(index);
        // The swap happens at the end of a frame.
        d.StepFrames(1);
        return "";
    };
    return "";
}

// Shared by `frames` and `wait`, which differ just in how they reach the count.
Action Frames(int n) {
    return [n](ScriptDriver& d) { return d.StepFrames(n), std::string(); };
}

std::string CompileFrames(const std::vector<std::string>& a, Action& act) {
    int n;
    if (auto e = Need(a, 1, 1, "frames N"); !e.empty()) return e;
    // Zero passes and runs no frame.
    if (!ScriptDriver::ParseInt(a[0], n) || n < 0) return "not a frame count: " + a[0];
    act = Frames(n);
    return "";
}

// A wait longer than the frame counter can count is a mistake, not something to run for years.
std::string CompileWait(const std::vector<std::string>& a, Action& act) {
    double seconds;
    if (auto e = Need(a, 1, 1, "wait SECONDS"); !e.empty()) return e;
    if (!ScriptDriver::ParseNumber(a[0], seconds) || seconds < 0) return "not a number of seconds: " + a[0];
    // Rounded to the nearest whole frame. At 60 frames a second, 0.51 s is 30.6 and runs 31
    // frames, while a wait under half a frame runs none.
    double frames = std::round(seconds / ScriptDriver::kFrameDelta);
    // Compared as a double before the cast, because converting a value too large for int is
    // undefined.
    if (frames > std::numeric_limits<int>::max())
        return "a wait of " + a[0] + " s is longer than a run can count (at most " +
               std::to_string(static_cast<long long>(kLongestWait)) + " s)";
    act = Frames(static_cast<int>(frames));
    return "";
}

// The value is checked here, but the axis name goes to VirtualAxes::Hold unchecked.
std::string CompileAxis(const std::vector<std::string>& a, Action& act) {
    float v;
    if (auto e = Need(a, 2, 2, "axis NAME VALUE"); !e.empty()) return e;
    if (!ScriptDriver::ParseNumber(a[1], v)) return "not a finite axis value: " + a[1];
    act = [name = a[0], v](ScriptDriver&) { return VirtualAxes::Hold(name, v), std::string(); };
    return "";
}

std::string CompileKey(const std::vector<std::string>& a, Action& act) {
    if (auto e = Need(a, 2, 2, "key NAME down|up"); !e.empty()) return e;
    // Tested now so that a misspelt key stops the script before it starts; the action passes the
    // name on again.
    if (!Input::KeyFromName(a[0])) return "no key named " + a[0];
    if (a[1] != "down" && a[1] != "up") return "key state must be down or up";
    act = [name = a[0], down = a[1] == "down"](ScriptDriver&) { return InputFeed::SetKey(name, down), std::string(); };
    return "";
}

std::string CompileRaise(const std::vector<std::string>& a, Action& act) {
    // Need is not used here because the number of arguments depends on the event.
    if (a.empty()) return "usage: raise EVENT [ARGS]";
    std::string error;
    // Checks the event and its arguments at parse time and returns a callable to run later, or
    // nothing and a reason in error.
    auto raise = EventManager::PrepareRaise(a[0], {a.begin() + 1, a.end()}, error);
    if (!raise) return error;
    act = [raise = std::move(*raise)](ScriptDriver&) {
        std::string failure;
        // The resolver is handed over at this point so that objects are found in the scene that is
        // loaded when the line runs. A problem comes back in failure.
        raise(&ScriptDriver::ResolvePath, failure);
        return failure;
    };
    return "";
}

// Every component type's operations are declared before main, so the name is checked here; the
// component to call and an object argument are found in the running scene.
std::string CompileCall(const std::vector<std::string>& a, Action& act) {
    const char* usage = "call TYPE.OPERATION [ARG]";
    if (auto e = Need(a, 1, 2, usage); !e.empty()) return e;
    auto dot = a[0].find('.');
    // Refuses a word with no dot, ".Op" and "Type.".
    if (dot == std::string::npos || dot == 0 || dot + 1 == a[0].size()) return std::string("usage: ") + usage;
    // The split is at the first dot, so "A.b.c" is type "A" and operation "b.c".
    std::string type = a[0].substr(0, dot), op = a[0].substr(dot + 1);
    // The action keeps this pointer, so the entry must stay in place for as long as the script
    // exists.
    const OpEntry* entry = OperationRegistry::Find(type, op);
    if (!entry) return "no operation " + op + " on " + type;
    std::string word = a.size() > 1 ? a[1] : "";
    std::optional<OpArg> arg;
    // Plain values are converted now. An object needs a running scene, so arg stays empty, which
    // later tells the action to resolve the word. A missing argument is passed to Parse as an
    // empty word, and the kind decides whether that will do.
    if (entry->kind != ArgKind::Object) {
        arg = OperationRegistry::Parse(entry->kind, word, nullptr);
        if (!arg) return op + " takes " + OperationRegistry::KindName(entry->kind);
    } else if (word.empty()) {
        return op + " takes " + OperationRegistry::KindName(entry->kind);
    }
    act = [type, op, entry, word, arg](ScriptDriver&) -> std::string {
        Component* target = ScriptDriver::FindComponent(type);
        if (!target) return "no enabled " + type + " in the loaded scenes";
        // Only an object argument gets parsed here, so the failure below can speak of a missing
        // object.
        std::optional<OpArg> value = arg ? arg : OperationRegistry::Parse(entry->kind, word, &ScriptDriver::ResolvePath);
        if (!value) return "no object " + word;
        entry->invoke(*target, *value);
        return "";
    };
    return "";
}

std::string CompileDump(const std::vector<std::string>& a, Action& act) {
    if (auto e = Need(a, 0, 0, "dump"); !e.empty()) return e;
    // endl flushes, so the whole dump is out before the next line runs.
    act = [](ScriptDriver& d) { return d.Out() << d.Dump() << std::endl, std::string(); };
    return "";
}

std::string Describe(const PrefsStore::Entry& e) { return std::string(PrefsStore::Entry::TypeName(e.type)) + " " + e.ValueText(); }

// The wanted value stays text: which conversion applies depends on the type the key holds then.
std::string CompileExpectPref(const std::vector<std::string>& a, Action& act) {
    if (auto e = Need(a, 2, 2, "expect pref KEY VALUE"); !e.empty()) return e;
    act = [key = a[0], want = a[1]](ScriptDriver&) -> std::string {
        PrefsStore* store = Prefs::Current();
        if (!store) return "no preferences store";
        for (const auto& e : store->Entries()) {
            if (e.key != key) continue;
            bool match = false;
            double wantFloat;
            int wantInt;
            switch (e.type) {
                // The type stored under the key picks the conversion. "5.0" matches a float of 5
                // but not an int of 5, because ParseInt wants the whole word to be an integer.
                case PrefsStore::Entry::Type::Int: match = ScriptDriver::ParseInt(want, wantInt) && wantInt == e.i; break;
                case PrefsStore::Entry::Type::Float:
                    // Allows one part in ten thousand, and at least 0.0001: 200 accepts up to 0.02
                    // either way. An exact test would fail for 0.1, which a float holds with a
                    // different error than a double.
                    match = ScriptDriver::ParseNumber(want, wantFloat) &&
                            std::fabs(wantFloat - e.f) <= 1e-4 * std::max(1.0, std::fabs(wantFloat));
                    break;
                case PrefsStore::Entry::Type::String: match = want == e.s; break;
            }
            if (match) return "";
            // The key was found, so the search ends here with the type and value it holds.
            return "wanted " + key + " = " + want + ", found " + Describe(e);
        }
        return "wanted " + key + " = " + want + ", found no such key";
    };
    return "";
}

std::string CompileExpectTimescale(const std::vector<std::string>& a, Action& act) {
    double want;
    if (auto e = Need(a, 1, 1, "expect timescale VALUE"); !e.empty()) return e;
    if (!ScriptDriver::ParseNumber(a[0], want)) return "not a number: " + a[0];
    act = [want, text = a[0]](ScriptDriver&) -> std::string {
        // A fixed tolerance, unlike the relative one for preferences. The word as written is kept
        // for the message.
        if (std::fabs(Time::TimeScale() - want) <= 1e-4) return "";
        return "wanted time scale " + text + ", found " + std::to_string(Time::TimeScale());
    };
    return "";
}

std::string CompileExpectScene(const std::vector<std::string>& a, Action& act) {
    int want;
    if (auto e = Need(a, 1, 1, "expect scene INDEX"); !e.empty()) return e;
    if (!ScriptDriver::ParseInt(a[0], want)) return "not a scene index: " + a[0];
    act = [want](ScriptDriver&) -> std::string {
        int found = SceneManager::ActiveSceneIndex();
        if (found == want) return "";
        return "wanted scene " + std::to_string(want) + ", found " + std::to_string(found);
    };
    return "";
}

std::string CompileExpectActive(const std::vector<std::string>& a, Action& act) {
    if (auto e = Need(a, 2, 2, "expect active NAME true|false"); !e.empty()) return e;
    if (!IsBool(a[1])) return "wants true or false, not " + a[1];
    act = [path = a[0], want = a[1] == "true"](ScriptDriver&) -> std::string {
        SceneObject* o = ScriptDriver::ResolvePath(path);
        if (!o) return "no object " + path;
        if (o->ActiveInHierarchy() == want) return "";
        // With two possible states, the one found is the opposite of the one wanted.
        return "wanted " + path + " active " + (want ? "true" : "false") + ", found " + (want ? "false" : "true");
    };
    return "";
}

std::string CompileExpectTag(const std::vector<std::string>& a, Action& act) {
    if (auto e = Need(a, 2, 2, "expect tag NAME TAG"); !e.empty()) return e;
    act = [path = a[0], tag = a[1]](ScriptDriver&) -> std::string {
        SceneObject* o = ScriptDriver::ResolvePath(path);
        if (!o) return "no object " + path;
        if (o->Tag() == tag) return "";
        return "wanted " + path + " tagged \"" + tag + "\", found \"" + o->Tag() + "\"";
    };
    return "";
}

std::string CompileExpectLog(const std::vector<std::string>& a, Action& act) {
    if (auto e = Need(a, 1, 1, "expect log \"TEXT\""); !e.empty()) return e;
    act = [text = a[0]](ScriptDriver&) -> std::string {
        // Looks through the latest 200 lines, so an older message no longer counts. The dump shows
        // 50, and a line missing there may still be found here.
        for (auto& line : Log::Recent(200))
            if (line.find(text) != std::string::npos) return "";
        return "wanted a log line containing \"" + text + "\", found none";
    };
    return "";
}

const std::map<std::string, Compiler>& Builtins() {
    static const std::map<std::string, Compiler> m = {
        {"prefs", CompilePrefs}, {"load", CompileLoad}, {"frames", CompileFrames}, {"wait", CompileWait},
        {"axis", CompileAxis},   {"key", CompileKey},   {"raise", CompileRaise},   {"call", CompileCall},
        {"dump", CompileDump},
    };
    return m;
}

// Keyed by the word after "expect", while added expectations carry "expect" in their key.
const std::map<std::string, Compiler>& Expectations() {
    static const std::map<std::string, Compiler> m = {
        {"pref", CompileExpectPref},   {"timescale", CompileExpectTimescale}, {"scene", CompileExpectScene},
        {"active", CompileExpectActive}, {"tag", CompileExpectTag},           {"log", CompileExpectLog},
    };
    return m;
}

// A command a later piece added: its check, then its run with the line as written.
std::string CompileExtra(const std::string& name, const ScriptCommand& c, const std::vector<std::string>& words, Action& act) {
    auto it = ExtraCommands().find(name);
    // Returns no error but leaves act empty. Callers read that pair as an unknown name and word
    // the message themselves.
    if (it == ExtraCommands().end()) return "";
    // The check is optional; without one, any words are accepted.
    if (it->second.validate)
        if (auto e = it->second.validate(words); !e.empty()) return e;
    // Captures its own copy of the command, since the original is moved into the script after this
    // returns. The copy is made before act is assigned, so its action is still empty.
    act = [run = it->second.run, c](ScriptDriver& d) { return run(d, c); };
    return "";
}

// Checks and converts a line; "" and `c.action` set when it can run.
std::string Compile(ScriptCommand& c) {
    const auto& a = c.args;
    if (c.verb == "expect") {
        if (a.empty()) return "usage: expect pref|timescale|scene|active|tag|log ...";
        // Checks get the words without the expectation's name, but the command keeps them all.
        // This is why an added check starts at a[0] and its run at args[1].
        std::vector<std::string> rest(a.begin() + 1, a.end());
        if (auto it = Expectations().find(a[0]); it != Expectations().end()) return it->second(rest, c.action);
        // Built-in names were tried first, so an added expectation cannot replace one. The same
        // holds for plain commands below.
        if (auto e = CompileExtra("expect " + a[0], c, rest, c.action); !e.empty() || c.action) return e;
        return "no expectation named " + a[0];
    }
    if (auto it = Builtins().find(c.verb); it != Builtins().end()) return it->second(a, c.action);
    if (auto e = CompileExtra(c.verb, c, a, c.action); !e.empty() || c.action) return e;
    return "unknown command " + c.verb;
}

}  // namespace

// Splits at white space, with quotes for words that contain it. On an unclosed quote, words keeps
// what was read before it.
bool ScriptDriver::Tokenize(const std::string& line, std::vector<std::string>& words, std::string& error) {
    words.clear();
    size_t i = 0, n = line.size();
    while (i < n) {
        while (i < n && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        // A # starts a comment where a word would begin. Inside a word it is an ordinary
        // character, so a#b stays whole.
        if (i >= n || line[i] == '#') break;
        std::string w;
        // Quotes work at the start of a word: a"b c" gives the two words a"b and c". An empty pair
        // of quotes gives an empty word, which still counts as an argument.
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < n) {
                char c = line[i++];
                // A backslash escapes a quote or another backslash. Before any other character it
                // stays as it is, so "a\b" keeps its backslash.
                if (c == '\\' && i < n && (line[i] == '"' || line[i] == '\\')) {
                    w += line[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    w += c;
                }
            }
            if (!closed) {
                error = "unterminated quote";
                return false;
            }
        } else {
            while (i < n && !std::isspace(static_cast<unsigned char>(line[i]))) w += line[i++];
        }
        words.push_back(w);
    }
    return true;
}

// Stops at the first bad line, and the caller gets no partial script.
std::optional<Script> ScriptDriver::Parse(const std::string& text, std::string& error) {
    Script script;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so the number matches the one in a text editor.
        ++number;
        // Drops the carriage return of files with Windows line ends, which would otherwise show up
        // in the text quoted on a failure.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> words;
        std::string why;
        if (!Tokenize(line, words, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        }
        if (words.empty()) continue;
        ScriptCommand c;
        c.line = number;
        c.verb = words[0];
        c.args.assign(words.begin() + 1, words.end());
        c.text = line;
        if (auto e = Compile(c); !e.empty()) {
            error = "line " + std::to_string(number) + ": " + e;
            return std::nullopt;
        }
        script.commands.push_back(std::move(c));
    }
    return script;
}

ScriptDriver::ScriptDriver(Engine& engine, std::ostream& out, std::ostream& err) : engine_(engine), out_(out), err_(err) {}

namespace {
// strtod or strtof over the whole word: a value the type cannot hold (1e39 or 1e-50 for a float)
// is no number here. A subnormal (1e-40 for a float) is held, though the C library reports it as
// a range error too.
template <typename T>
bool ParseWhole(const std::string& word, T& v, T (*convert)(const char*, char**)) {
    // strtod and strtof skip leading space, so a quoted word like " 5" would pass without this.
    if (word.empty() || std::isspace(static_cast<unsigned char>(word[0]))) return false;
    char* end = nullptr;
    // The conversion sets errno on a range error but does not clear it, so an old value would be
    // misread below.
    errno = 0;
    v = convert(word.c_str(), &end);
    // "0" and "1e-50" both become a float of 0; errno tells them apart. A value that overflows
    // becomes infinite, and isfinite refuses it along with "inf" and "nan".
    return end == word.c_str() + word.size() && std::isfinite(v) && (errno != ERANGE || v != 0);
}
}  // namespace

bool ScriptDriver::ParseNumber(const std::string& word, double& v) { return ParseWhole(word, v, &std::strtod); }

std::optional<double> ScriptDriver::Number(const std::string& word) {
    double v = 0;
    if (!ParseNumber(word, v)) return std::nullopt;
    return v;
}
// Uses strtof rather than narrowing a double, so that the limits of a float decide what is
// accepted.
bool ScriptDriver::ParseNumber(const std::string& word, float& v) { return ParseWhole(word, v, &std::strtof); }

bool ScriptDriver::ParseInt(const std::string& word, int& v) {
    // Takes "-5" but refuses "+5", "5.0", " 5" and values an int cannot hold.
    auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    return !word.empty() && ec == std::errc() && p == word.data() + word.size();
}

// A second registration under the same name replaces the first. Scripts already parsed keep the
// old one, because their actions hold a copy of the run function.
void ScriptDriver::AddCommand(const std::string& verb, Command command) { ExtraCommands()[verb] = std::move(command); }

void ScriptDriver::SetSceneTable(std::function<bool(int)> isScene) { SceneTable() = std::move(isScene); }

void ScriptDriver::AddDumpSection(const std::string& key, DumpSection section) {
    for (auto& [k, s] : DumpSections())
        if (k == key) {
            // Replacing a section keeps its place in the dump.
            s = std::move(section);
            return;
        }
    DumpSections().emplace_back(key, std::move(section));
}

// Steps by a fixed time, so a run does not depend on the speed of the machine. It ends early,
// without reporting a failure, once the game shuts down or asks to quit.
void ScriptDriver::StepFrames(int frames) {
    for (int i = 0; i < frames && !engine_.IsShutDown() && !Application::QuitRequested(); ++i)
        engine_.Step(kFrameDelta);
}

// Returns 0 when the script ends and 1 at the first failed line. The engine is shut down on both
// paths, so a driver's engine is finished after one run.
int ScriptDriver::Run(const Script& script) {
    for (const ScriptCommand& c : script.commands) {
        // A quit caused by an earlier line ends the script here. The lines left are not run and
        // the result is still 0.
        if (Application::QuitRequested()) break;
        std::string failure;
        // The game may throw under a command: that fails the line and still saves what was set.
        try {
            failure = c.action(*this);
        } catch (const std::exception& e) {
            failure = std::string("failed: ") + e.what();
        }
        if (!failure.empty()) {
            std::string msg = "script line " + std::to_string(c.line) + ": " + c.text + "\n  " + failure;
            err_ << msg << std::endl;
            Log::Error("script failed at line " + std::to_string(c.line));
            engine_.Shutdown();
            return 1;
        }
    }
    engine_.Shutdown();
    return 0;
}

// The first part names a root object and the rest lead down through its children. A part that is a
// whole number is a child's index, so "Truck/0/Lamp" is the child Lamp of Truck's first child.
// Returns null when nothing fits.
SceneObject* ScriptDriver::ResolvePath(const std::string& path) {
    // Engine::Get is used below, so the engine's existence is tested first.
    if (path.empty() || !Engine::Exists()) return nullptr;
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        // The last part has no slash after it and runs to the end. Two slashes in a row give an
        // empty part.
        parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    for (Scene* s : Engine::Get().LoadedScenes()) {
        for (SceneObject* root : s->Roots()) {
            // Roots may share a name. One that is about to be destroyed is passed over, and one
            // without the rest of the path does not end the search.
            if (root->Name() != parts[0] || root->IsMarkedForDestroy()) continue;
            Transform* t = &root->transform;
            // t turns null when a child is not found, which ends the walk down this root.
            for (size_t i = 1; t && i < parts.size(); ++i) {
                int index;
                if (ParseInt(parts[i], index))
                    t = t->GetChild(index);
                else
                    t = t->Find(parts[i]);
            }
            if (t) return &t->Owner();
        }
    }
    return nullptr;
}

// Returns the first live match, in the order of the loaded scenes, so a second component of the
// type is not seen. Unlike ResolvePath it does not test whether the engine exists; callers need
// one running.
Component* ScriptDriver::FindComponent(const std::string& typeName) {
    for (Scene* s : Engine::Get().LoadedScenes()) {
        std::vector<Component*> comps;
        s->CollectComponents(comps);
        for (Component* c : comps)
            if (c->IsLive() && typeName == c->TypeName()) return c;
    }
    return nullptr;
}

std::string ScriptDriver::Dump() const {
    JsonWriter j;
    j.BeginObject();
    j.Key("scene").Value(SceneManager::ActiveSceneIndex());
    j.Key("sceneName").Value(SceneManager::ActiveSceneName());
    j.Key("timeScale").Value(Time::TimeScale());
    j.Key("frame").Value(Time::FrameCount());
    j.Key("prefs").BeginObject();
    // Without a store, prefs is still written, as an empty object.
    if (PrefsStore* store = Prefs::Current())
        for (const auto& e : store->Entries()) {
            j.Key(e.key);
            switch (e.type) {
                case PrefsStore::Entry::Type::Int: j.Value(e.i); break;
                case PrefsStore::Entry::Type::Float: j.Value(e.f); break;
                case PrefsStore::Entry::Type::String: j.Value(e.s); break;
            }
        }
    j.EndObject();
    for (auto& [key, section] : DumpSections()) {
        // The key is already written, so a section must write exactly one value, null if it has
        // nothing to say, or the JSON breaks.
        j.Key(key);
        section(j);
    }
    j.Key("log").BeginArray();
    for (auto& line : Log::Recent(50)) j.Value(line);
    j.EndArray();
    j.EndObject();
    return j.Str();
}

}  // namespace pg
