#include "src/culling/hook.h"
#include "src/timer/timer.h"
