#pragma once
// The enabled components of one type, in the order they were enabled, for the systems that
// walk them every frame (renderer, lights, effects) instead of searching the scenes.
#include <algorithm>
#include <vector>

namespace pg {

template <typename T>
class EnabledList {
public:
    static const std::vector<T*>& All() { return List(); }
    static void Add(T* c) {
        auto& l = List();
        if (std::find(l.begin(), l.end(), c) == l.end()) l.push_back(c);
    }
    static void Remove(T* c) { std::erase(List(), c); }

private:
    static std::vector<T*>& List() {
        static std::vector<T*> all;
        return all;
    }
};

}  // namespace pg
