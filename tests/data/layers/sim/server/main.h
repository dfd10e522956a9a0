#include "sim/check/check.h"
