// Where the running program's executable is: /proc/self/exe on Linux, GetModuleFileName on
// Windows.
#ifndef TARNWICK_SIM_PLATFORM_PROCESS_PATH_H_
#define TARNWICK_SIM_PLATFORM_PROCESS_PATH_H_

#include <filesystem>

namespace sim::platform {

// The executable's absolute path, or an empty path when the system does not tell.
std::filesystem::path RunningExecutable();

}  // namespace sim::platform

#endif  // TARNWICK_SIM_PLATFORM_PROCESS_PATH_H_
