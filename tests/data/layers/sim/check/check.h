#include "sim/game/world.h"
#include "sim/text/text.h"
namespace sim::check {}
namespace sim::check::entry_text {}
namespace {}
namespace fs = std::filesystem;
