/*
 * Defines the function pointers and fills or clears them all from the one list, with a flag raised
 * only after the last name has loaded.
 */
#include "engine/render/gl/GL.h"

namespace pg::gl {

#define PG_GL_DEFINE(type, name, real) type name = nullptr;
PG_GL_FUNCTIONS(PG_GL_DEFINE)
#undef PG_GL_DEFINE

namespace {
bool loaded = false;
}

// Stops at the first missing name: pointers before it stay set, and its own is null.
bool Load(ProcLoader loader, std::string& error) {
    loaded = false;
#define PG_GL_LOAD(type, name, real)                                 \
    name = reinterpret_cast<type>(loader(#real));                    \
    if (!name) {                                                     \
        error = "the GL driver has no " #real;                       \
        return false;                                                \
    }
    PG_GL_FUNCTIONS(PG_GL_LOAD)
#undef PG_GL_LOAD
    loaded = true;
    return true;
}

bool Loaded() { return loaded; }

void Unload() {
#define PG_GL_CLEAR(type, name, real) name = nullptr;
    PG_GL_FUNCTIONS(PG_GL_CLEAR)
#undef PG_GL_CLEAR
    loaded = false;
}

}  // namespace pg::gl
