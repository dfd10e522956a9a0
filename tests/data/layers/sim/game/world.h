#include "src/host/types.h"
namespace sim {}
