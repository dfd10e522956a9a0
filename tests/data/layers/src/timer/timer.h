#include "src/core/log.h"
#include "src/host/types.h"
