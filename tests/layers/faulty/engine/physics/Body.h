#pragma once
#include "engine/tween/Slide.h"
