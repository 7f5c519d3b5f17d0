// Must not compile: built only by the layers.game_cannot_include_sdl test, with the game's own
// include path.
#include <SDL.h>

#include "game/scenes/Scenes.h"

int ProbeSdlVersion() { return SDL_MAJOR_VERSION; }
