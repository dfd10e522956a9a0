#include "src/core/log.h"
