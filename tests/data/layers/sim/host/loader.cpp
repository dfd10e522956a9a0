#include "sim/host/loader.h"
#include "src/core/log.h"
#include "src/culling/hook.h"
#include "src/timer/timer.h"
