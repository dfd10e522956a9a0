#include "sim/host/loader.h"
#include "sim/platform/os.h"
