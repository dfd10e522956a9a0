#include "sim/game/world.h"
#include "sim/host/loader.h"
#include "sim/platform/os.h"
#include "src/core/log.h"
#include "src/culling/hook.h"
#include "src/timer/timer.h"
namespace sim {}
namespace ArkApi {}
