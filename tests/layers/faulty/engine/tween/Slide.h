#pragma once
#include "engine/physics/Body.h"
