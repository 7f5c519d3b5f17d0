#include "game/hud/Gauge.h"
