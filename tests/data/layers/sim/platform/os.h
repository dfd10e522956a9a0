#include "src/host/types.h"
