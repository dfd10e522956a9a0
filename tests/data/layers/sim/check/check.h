#include "sim/game/world.h"
#include "sim/text/text.h"
