// Where the probe build of the plugin reports the destruction of its process-wide objects
// (tarnwick::probe::NoteTeardown, src/host/teardown_probe.h), for tests to read.
#ifndef TARNWICK_SIM_HOST_TEARDOWN_LOG_H_
#define TARNWICK_SIM_HOST_TEARDOWN_LOG_H_

#include <string>
#include <vector>

#include "src/host/host_export.h"

namespace sim {

// The objects reported since the last call, in the order of their destruction.
ARK_API std::vector<std::string> TakeTeardownLog();

}  // namespace sim

#endif  // TARNWICK_SIM_HOST_TEARDOWN_LOG_H_
