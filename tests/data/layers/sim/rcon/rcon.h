#include "sim/game/world.h"
#include "sim/host/loader.h"
#include "sim/platform/os.h"
