#include <SDL.h>
#include <GL/gl.h>

#include "engine/platform/Window.h"
#include "engine/ui/Panel.h"
