#include "sim/rcon/rcon.h"
#include "sim/scenario/scenario.h"
#include "sim/server/main.h"
