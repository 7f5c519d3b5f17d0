#pragma once
// Per-class registry of a component's operations by name. Delayed calls by name, the script
// driver's `call TYPE.OPERATION` and interface bindings all go through it.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

namespace pg {

class Component;
class SceneObject;

enum class ArgKind { None, Int, Float, Bool, String, Object };

// The argument an operation is called with.
using OpArg = std::variant<std::monostate, int, float, bool, std::string, SceneObject*>;

struct OpEntry {
    ArgKind kind = ArgKind::None;
    std::function<void(Component&, const OpArg&)> invoke;
};

class OperationRegistry {
public:
    static void Add(const std::string& type, const std::string& op, OpEntry entry);
    static const OpEntry* Find(const std::string& type, const std::string& op);
    static bool HasType(const std::string& type);
    // Converts text (from a script line) to the kind an operation takes.
    static std::optional<OpArg> Parse(ArgKind kind, const std::string& text,
                                      const std::function<SceneObject*(const std::string&)>& findObject);
    static const char* KindName(ArgKind kind);
};

namespace detail {
template <typename A>
constexpr ArgKind KindOf() {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, int>) return ArgKind::Int;
    else if constexpr (std::is_same_v<D, float>) return ArgKind::Float;
    else if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
    else if constexpr (std::is_same_v<D, std::string>) return ArgKind::String;
    else if constexpr (std::is_pointer_v<D> && std::is_base_of_v<SceneObject, std::remove_pointer_t<D>>)
        return ArgKind::Object;
    else static_assert(sizeof(A) == 0, "operations take no argument, or one int, float, bool, string or SceneObject*");
}

template <typename A>
decltype(auto) ArgAs(const OpArg& a) {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_pointer_v<D>) {
        auto* p = std::get_if<SceneObject*>(&a);
        return p ? *p : static_cast<SceneObject*>(nullptr);
    } else {
        auto* p = std::get_if<D>(&a);
        return p ? *p : D{};
    }
}
}  // namespace detail

// Used inside a component's `static void DeclareOperations(Operations<T>& ops)`.
template <typename T>
class Operations {
public:
    explicit Operations(const char* type) : type_(type) {}

    void Add(const std::string& name, void (T::*method)()) {
        OperationRegistry::Add(type_, name,
                               {ArgKind::None, [method](Component& c, const OpArg&) { (static_cast<T&>(c).*method)(); }});
    }
    template <typename A>
    void Add(const std::string& name, void (T::*method)(A)) {
        OperationRegistry::Add(type_, name, {detail::KindOf<A>(), [method](Component& c, const OpArg& a) {
                                                 (static_cast<T&>(c).*method)(detail::ArgAs<A>(a));
                                             }});
    }

private:
    const char* type_;
};

}  // namespace pg
