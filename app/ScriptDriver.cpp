#include "app/ScriptDriver.h"

#include <charconv>
#include <cmath>
#include <ostream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/VirtualAxes.h"
#include "game/levelflow/EventManager.h"

namespace pg {
namespace {

std::map<std::string, ScriptDriver::Command>& ExtraCommands() {
    static std::map<std::string, ScriptDriver::Command> m;
    return m;
}
std::vector<std::pair<std::string, ScriptDriver::DumpSection>>& DumpSections() {
    static std::vector<std::pair<std::string, ScriptDriver::DumpSection>> v;
    return v;
}

bool ParseIntText(const std::string& s, int& v) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}
bool IsBool(const std::string& s) { return s == "true" || s == "false"; }

std::string Need(const std::vector<std::string>& a, size_t lo, size_t hi, const char* usage) {
    if (a.size() < lo || a.size() > hi) return std::string("usage: ") + usage;
    return "";
}

// Checks a line's words; "" when fine.
std::string Validate(const std::string& verb, const std::vector<std::string>& a) {
    if (verb == "prefs") {
        if (auto e = Need(a, 3, 3, "prefs KEY int|float|string VALUE"); !e.empty()) return e;
        int i;
        double f;
        if (a[1] == "int") return ParseIntText(a[2], i) ? "" : "not an int: " + a[2];
        if (a[1] == "float") return ScriptDriver::ParseNumber(a[2], f) ? "" : "not a finite float: " + a[2];
        if (a[1] == "string") return "";
        return "type must be int, float or string, not " + a[1];
    }
    if (verb == "load") {
        int i;
        if (auto e = Need(a, 1, 1, "load INDEX"); !e.empty()) return e;
        return ParseIntText(a[0], i) ? "" : "not a scene index: " + a[0];
    }
    if (verb == "frames") {
        int i;
        if (auto e = Need(a, 1, 1, "frames N"); !e.empty()) return e;
        return ParseIntText(a[0], i) && i >= 0 ? "" : "not a frame count: " + a[0];
    }
    if (verb == "wait") {
        double f;
        if (auto e = Need(a, 1, 1, "wait SECONDS"); !e.empty()) return e;
        return ScriptDriver::ParseNumber(a[0], f) && f >= 0 ? "" : "not a number of seconds: " + a[0];
    }
    if (verb == "axis") {
        double f;
        if (auto e = Need(a, 2, 2, "axis NAME VALUE"); !e.empty()) return e;
        return ScriptDriver::ParseNumber(a[1], f) ? "" : "not a finite axis value: " + a[1];
    }
    if (verb == "key") {
        if (auto e = Need(a, 2, 2, "key NAME down|up"); !e.empty()) return e;
        if (!Input::KeyFromName(a[0])) return "no key named " + a[0];
        return a[1] == "down" || a[1] == "up" ? "" : "key state must be down or up";
    }
    if (verb == "raise") {
        if (a.empty()) return "usage: raise EVENT [ARGS]";
        for (auto& n : EventManager::EventNames())
            if (n == a[0]) return "";
        return "no hub event named " + a[0];
    }
    if (verb == "call") {
        if (auto e = Need(a, 1, 2, "call TYPE.OPERATION [ARG]"); !e.empty()) return e;
        auto dot = a[0].find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == a[0].size()) return "usage: call TYPE.OPERATION [ARG]";
        return "";
    }
    if (verb == "dump") return Need(a, 0, 0, "dump");
    if (verb == "expect") {
        if (a.empty()) return "usage: expect pref|timescale|scene|active|tag|log ...";
        const std::string& k = a[0];
        std::vector<std::string> r(a.begin() + 1, a.end());
        double f;
        int i;
        if (k == "pref") return Need(r, 2, 2, "expect pref KEY VALUE");
        if (k == "timescale") {
            if (auto e = Need(r, 1, 1, "expect timescale VALUE"); !e.empty()) return e;
            return ScriptDriver::ParseNumber(r[0], f) ? "" : "not a number: " + r[0];
        }
        if (k == "scene") {
            if (auto e = Need(r, 1, 1, "expect scene INDEX"); !e.empty()) return e;
            return ParseIntText(r[0], i) ? "" : "not a scene index: " + r[0];
        }
        if (k == "active") {
            if (auto e = Need(r, 2, 2, "expect active NAME true|false"); !e.empty()) return e;
            return IsBool(r[1]) ? "" : "wants true or false, not " + r[1];
        }
        if (k == "tag") return Need(r, 2, 2, "expect tag NAME TAG");
        if (k == "log") return Need(r, 1, 1, "expect log \"TEXT\"");
        auto it = ExtraCommands().find("expect " + k);
        if (it != ExtraCommands().end()) return it->second.validate ? it->second.validate(r) : "";
        return "no expectation named " + k;
    }
    auto it = ExtraCommands().find(verb);
    if (it != ExtraCommands().end()) return it->second.validate ? it->second.validate(a) : "";
    return "unknown command " + verb;
}

std::string Describe(const PrefsStore::Entry& e) { return std::string(PrefsStore::Entry::TypeName(e.type)) + " " + e.ValueText(); }

}  // namespace

bool ScriptDriver::Tokenize(const std::string& line, std::vector<std::string>& words, std::string& error) {
    words.clear();
    size_t i = 0, n = line.size();
    while (i < n) {
        while (i < n && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= n || line[i] == '#') break;
        std::string w;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < n) {
                char c = line[i++];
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

std::optional<Script> ScriptDriver::Parse(const std::string& text, std::string& error) {
    Script script;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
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
        if (auto e = Validate(c.verb, c.args); !e.empty()) {
            error = "line " + std::to_string(number) + ": " + e;
            return std::nullopt;
        }
        script.commands.push_back(std::move(c));
    }
    return script;
}

ScriptDriver::ScriptDriver(Engine& engine, std::ostream& out, std::ostream& err) : engine_(engine), out_(out), err_(err) {}

bool ScriptDriver::ParseNumber(const std::string& word, double& v) {
    if (word.empty()) return false;
    char* end = nullptr;
    v = std::strtod(word.c_str(), &end);
    return end == word.c_str() + word.size() && std::isfinite(v);
}

bool ScriptDriver::ParseNumber(const std::string& word, float& v) {
    double d = 0;
    if (!ParseNumber(word, d)) return false;
    v = static_cast<float>(d);
    return std::isfinite(v);  // a double too large for a float is no number here either
}

void ScriptDriver::AddCommand(const std::string& verb, Command command) { ExtraCommands()[verb] = std::move(command); }

void ScriptDriver::AddDumpSection(const std::string& key, DumpSection section) {
    for (auto& [k, s] : DumpSections())
        if (k == key) {
            s = std::move(section);
            return;
        }
    DumpSections().emplace_back(key, std::move(section));
}

void ScriptDriver::StepFrames(int frames) {
    for (int i = 0; i < frames && !engine_.IsShutDown() && !Application::QuitRequested(); ++i)
        engine_.Step(kFrameDelta);
}

int ScriptDriver::Run(const Script& script) {
    for (const ScriptCommand& c : script.commands) {
        if (Application::QuitRequested()) break;
        std::string failure = RunCommand(c);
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

SceneObject* ScriptDriver::ResolvePath(const std::string& path) {
    if (path.empty() || !Engine::Exists()) return nullptr;
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    for (Scene* s : Engine::Get().LoadedScenes()) {
        for (SceneObject* root : s->Roots()) {
            if (root->Name() != parts[0] || root->IsMarkedForDestroy()) continue;
            Transform* t = &root->transform;
            for (size_t i = 1; t && i < parts.size(); ++i) {
                int index;
                if (ParseIntText(parts[i], index))
                    t = t->GetChild(index);
                else
                    t = t->Find(parts[i]);
            }
            if (t) return &t->Owner();
        }
    }
    return nullptr;
}

Component* ScriptDriver::FindComponent(const std::string& typeName) {
    for (Scene* s : Engine::Get().LoadedScenes()) {
        std::vector<Component*> comps;
        s->CollectComponents(comps);
        for (Component* c : comps)
            if (c->IsLive() && typeName == c->TypeName()) return c;
    }
    return nullptr;
}

std::string ScriptDriver::RunCommand(const ScriptCommand& c) {
    const auto& a = c.args;
    if (c.verb == "prefs") {
        if (a[1] == "int") Prefs::SetInt(a[0], std::stoi(a[2]));
        else if (a[1] == "float") Prefs::SetFloat(a[0], std::stof(a[2]));
        else Prefs::SetString(a[0], a[2]);
        return "";
    }
    if (c.verb == "load") {
        int index = std::stoi(a[0]);
        if (!engine_.IsRegistered(index)) return "no scene with build index " + a[0];
        SceneManager::LoadScene(index);
        // The swap happens at the end of a frame.
        StepFrames(1);
        return "";
    }
    if (c.verb == "frames") {
        StepFrames(std::stoi(a[0]));
        return "";
    }
    if (c.verb == "wait") {
        StepFrames(static_cast<int>(std::llround(std::stod(a[0]) / kFrameDelta)));
        return "";
    }
    if (c.verb == "axis") {
        VirtualAxes::Hold(a[0], std::stof(a[1]));
        return "";
    }
    if (c.verb == "key") {
        InputFeed::SetKey(a[0], a[1] == "down");
        return "";
    }
    if (c.verb == "raise") {
        std::string error;
        std::vector<std::string> payload(a.begin() + 1, a.end());
        if (!EventManager::RaiseByName(a[0], payload, &ScriptDriver::ResolvePath, error)) return error;
        return "";
    }
    if (c.verb == "call") {
        auto dot = a[0].find('.');
        std::string type = a[0].substr(0, dot), op = a[0].substr(dot + 1);
        const OpEntry* entry = OperationRegistry::Find(type, op);
        if (!entry) return "no operation " + op + " on " + type;
        Component* target = FindComponent(type);
        if (!target) return "no enabled " + type + " in the loaded scenes";
        auto arg = OperationRegistry::Parse(entry->kind, a.size() > 1 ? a[1] : "", &ScriptDriver::ResolvePath);
        if (!arg) return op + " takes " + OperationRegistry::KindName(entry->kind);
        entry->invoke(*target, *arg);
        return "";
    }
    if (c.verb == "dump") {
        out_ << Dump() << std::endl;
        return "";
    }
    if (c.verb == "expect") return RunExpect(c);
    auto it = ExtraCommands().find(c.verb);
    if (it != ExtraCommands().end()) return it->second.run(*this, c);
    return "unknown command " + c.verb;
}

std::string ScriptDriver::RunExpect(const ScriptCommand& c) {
    const std::string& kind = c.args[0];
    std::vector<std::string> a(c.args.begin() + 1, c.args.end());
    if (kind == "pref") {
        PrefsStore* store = Prefs::Current();
        if (!store) return "no preferences store";
        for (const auto& e : store->Entries()) {
            if (e.key != a[0]) continue;
            bool match = false;
            double want;
            int wantInt;
            switch (e.type) {
                case PrefsStore::Entry::Type::Int: match = ParseIntText(a[1], wantInt) && wantInt == e.i; break;
                case PrefsStore::Entry::Type::Float:
                    match = ScriptDriver::ParseNumber(a[1], want) && std::fabs(want - e.f) <= 1e-4 * std::max(1.0, std::fabs(want));
                    break;
                case PrefsStore::Entry::Type::String: match = a[1] == e.s; break;
            }
            if (match) return "";
            return "wanted " + a[0] + " = " + a[1] + ", found " + Describe(e);
        }
        return "wanted " + a[0] + " = " + a[1] + ", found no such key";
    }
    if (kind == "timescale") {
        double want = std::stod(a[0]);
        if (std::fabs(Time::TimeScale() - want) <= 1e-4) return "";
        return "wanted time scale " + a[0] + ", found " + std::to_string(Time::TimeScale());
    }
    if (kind == "scene") {
        int want = std::stoi(a[0]);
        int found = SceneManager::ActiveSceneIndex();
        if (found == want) return "";
        return "wanted scene " + a[0] + ", found " + std::to_string(found);
    }
    if (kind == "active") {
        SceneObject* o = ResolvePath(a[0]);
        if (!o) return "no object " + a[0];
        bool want = a[1] == "true";
        if (o->ActiveInHierarchy() == want) return "";
        return "wanted " + a[0] + " active " + a[1] + ", found " + (want ? "false" : "true");
    }
    if (kind == "tag") {
        SceneObject* o = ResolvePath(a[0]);
        if (!o) return "no object " + a[0];
        if (o->Tag() == a[1]) return "";
        return "wanted " + a[0] + " tagged \"" + a[1] + "\", found \"" + o->Tag() + "\"";
    }
    if (kind == "log") {
        for (auto& line : Log::Recent(200))
            if (line.find(a[0]) != std::string::npos) return "";
        return "wanted a log line containing \"" + a[0] + "\", found none";
    }
    auto it = ExtraCommands().find("expect " + kind);
    if (it != ExtraCommands().end()) return it->second.run(*this, c);
    return "no expectation named " + kind;
}

std::string ScriptDriver::Dump() const {
    JsonWriter j;
    j.BeginObject();
    j.Key("scene").Value(SceneManager::ActiveSceneIndex());
    j.Key("sceneName").Value(SceneManager::ActiveSceneName());
    j.Key("timeScale").Value(Time::TimeScale());
    j.Key("frame").Value(Time::FrameCount());
    j.Key("prefs").BeginObject();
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
