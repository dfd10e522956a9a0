#include "sim/check/check.h"
#include "sim/text/text.h"
namespace sim::report {}
