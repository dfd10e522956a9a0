// Where the probe build of the plugin reports the destruction of its process-wide objects.
#ifndef TARNWICK_SIM_HOST_TEARDOWN_LOG_H_
#define TARNWICK_SIM_HOST_TEARDOWN_LOG_H_

#include <string>
#include <vector>

#include "src/host/host_export.h"

namespace sim {

ARK_API void NoteTeardown(const char* what);
ARK_API std::vector<std::string> TakeTeardownLog();

}  // namespace sim

#endif  // TARNWICK_SIM_HOST_TEARDOWN_LOG_H_
