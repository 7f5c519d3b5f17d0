/*
 * Stores callable operations in a table keyed by type name and then operation name, and turns
 * script text into the argument they take. A caller looks up an entry with Find, passes its kind
 * to Parse and hands the result to the entry's invoke. The table is shared by the whole process
 * and has no lock.
 */
#include "engine/core/Operations.h"

#include <charconv>
#include <cmath>

namespace pg {
namespace {
std::map<std::string, std::map<std::string, OpEntry>>& Table() {
    // Created on first use, so registration from static initializers works in any order.
    static std::map<std::string, std::map<std::string, OpEntry>> t;
    return t;
}
}  // namespace

void OperationRegistry::Add(const std::string& type, const std::string& op, OpEntry entry) {
    // A second registration under the same names replaces the first.
    Table()[type][op] = std::move(entry);
}

const OpEntry* OperationRegistry::Find(const std::string& type, const std::string& op) {
    // Uses find rather than operator[], which would insert an empty type that HasType would then
    // report.
    auto t = Table().find(type);
    if (t == Table().end()) return nullptr;
    auto o = t->second.find(op);
    // Points into the map; adding other entries does not move it.
    return o == t->second.end() ? nullptr : &o->second;
}

bool OperationRegistry::HasType(const std::string& type) { return Table().count(type) > 0; }

const char* OperationRegistry::KindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return "no argument";
        case ArgKind::Int: return "an int";
        case ArgKind::Float: return "a float";
        case ArgKind::Bool: return "true or false";
        case ArgKind::String: return "a string";
        case ArgKind::Object: return "an object name";
    }
    return "?";
}

std::optional<OpArg> OperationRegistry::Parse(ArgKind kind, const std::string& text,
                                              const std::function<SceneObject*(const std::string&)>& findObject) {
    switch (kind) {
        case ArgKind::None:
            if (!text.empty()) return std::nullopt;
            return OpArg{};
        case ArgKind::Int: {
            int v = 0;
            auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            // The whole text must be used: "12x" stops at the x and is refused, as are a leading
            // plus and values out of int range.
            if (ec != std::errc() || p != text.data() + text.size() || text.empty()) return std::nullopt;
            return OpArg{v};
        }
        case ArgKind::Float: {
            try {
                size_t used = 0;
                float v = std::stof(text, &used);
                // stof accepts a number with trailing text, "inf" and "nan"; this refuses all
                // three. Text without a number, or out of range, throws and ends in the catch
                // below.
                if (used != text.size() || !std::isfinite(v)) return std::nullopt;
                return OpArg{v};
            } catch (...) {
                return std::nullopt;
            }
        }
        case ArgKind::Bool:
            if (text == "true") return OpArg{true};
            if (text == "false") return OpArg{false};
            return std::nullopt;
        case ArgKind::String:
            return OpArg{text};
        case ArgKind::Object: {
            if (!findObject) return std::nullopt;
            SceneObject* o = findObject(text);
            // An unknown object name is a failed parse, not a null argument.
            if (!o) return std::nullopt;
            return OpArg{o};
        }
    }
    return std::nullopt;
}

}  // namespace pg
