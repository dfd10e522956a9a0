// `tarnwick-sim classes [WORDS...]`: the game's creatures from the catalog, found by words of their
// name or class path, each with its maps and the IgnoreDinos entry that spares it, ready to paste.
#ifndef TARNWICK_SIM_SERVER_CLASSES_COMMAND_H_
#define TARNWICK_SIM_SERVER_CLASSES_COMMAND_H_

#include <ostream>
#include <string>
#include <vector>

#include "sim/server/exit_status.h"

namespace sim::server {

// Prints the creatures whose name or class path holds every one of `words` (letter case aside;
// all of them without words), as text or, with `json`, as one JSON document. Exit status: kOk one
// or more found, kFailed none.
ExitStatus RunClassesCommand(const std::vector<std::string>& words, bool json, std::ostream& out);

}  // namespace sim::server

#endif  // TARNWICK_SIM_SERVER_CLASSES_COMMAND_H_
