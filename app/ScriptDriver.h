#pragma once
// Plays a text script against the running game, one command a line, through the same code a
// player's input goes through. Used by the end-to-end tests and by machines playing the game.
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Json.h"

namespace pg {

class Engine;
class SceneObject;
class Component;
class ScriptDriver;

struct ScriptCommand {
    int line = 0;
    std::string verb;               // "expect pref" style for expects: "expect" + kind
    std::vector<std::string> args;  // quoted words arrive unquoted
    std::string text;               // the line as written
    // What the line does, made by the check with the words already converted: "" on success,
    // or what went wrong.
    using Action = std::function<std::string(ScriptDriver&)>;
    Action action;
};

struct Script {
    std::vector<ScriptCommand> commands;
};

class ScriptDriver {
public:
    static constexpr double kFrameDelta = 1.0 / 60.0;

    // Splits a line into words; double quotes group words ("a b"), \" and \\ escape inside them,
    // and # outside quotes starts a comment. Returns false on an unterminated quote.
    static bool Tokenize(const std::string& line, std::vector<std::string>& words, std::string& error);
    // Parses, checks and converts every line before anything runs; on failure `error` names the
    // line. A line that passes runs with the values converted here.
    static std::optional<Script> Parse(const std::string& text, std::string& error);

    ScriptDriver(Engine& engine, std::ostream& out, std::ostream& err);
    // Runs the script; 0 when it ran to the end, 1 when an expect (or a command that must act)
    // failed. Preferences are flushed either way.
    int Run(const Script& script);

    // Later pieces of the game add their own commands and dump keys.
    struct Command {
        // Checks the arguments at parse time; returns an error text or "". It must refuse every
        // line `run` cannot convert: read words with the parsers below in both.
        std::function<std::string(const std::vector<std::string>&)> validate;
        // Runs the command; returns "" on success, or what went wrong.
        std::function<std::string(ScriptDriver&, const ScriptCommand&)> run;
    };
    static void AddCommand(const std::string& verb, Command command);
    // The game's scene table, known before any engine is built: with it `load` refuses an index
    // that is no scene when the script is checked. Without it the run finds out.
    static void SetSceneTable(std::function<bool(int index)> isScene);
    using DumpSection = std::function<void(JsonWriter&)>;
    static void AddDumpSection(const std::string& key, DumpSection section);

    // The number parsing every command shares: the whole word must be a finite number that the
    // type holds (no overflow, no underflow).
    static bool ParseNumber(const std::string& word, double& v);
    static bool ParseNumber(const std::string& word, float& v);
    static bool ParseInt(const std::string& word, int& v);
    static std::optional<double> Number(const std::string& word);

    // A root name, or a path from a root: names or child indices separated by '/'
    // ("VehicleManager/1/campos"). Inactive objects are found too.
    static SceneObject* ResolvePath(const std::string& path);
    // The first live component with this type name in the loaded scenes.
    static Component* FindComponent(const std::string& typeName);
    std::string Dump() const;

    void StepFrames(int frames);
    Engine& GetEngine() { return engine_; }
    std::ostream& Out() { return out_; }

private:
    Engine& engine_;
    std::ostream& out_;
    std::ostream& err_;
};

}  // namespace pg
