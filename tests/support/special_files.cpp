/*
 * On POSIX it makes a FIFO and names /dev/zero and /dev/full. On Windows every helper reports
 * none.
 */
#include "tests/support/special_files.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace tw_test {

#ifdef _WIN32

bool MakeFifo(const std::filesystem::path&) { return false; }

std::optional<std::filesystem::path> EndlessDevice() { return std::nullopt; }

std::optional<std::filesystem::path> FullDevice() { return std::nullopt; }

#else

// Owner read and write only. False on any mkfifo failure.
bool MakeFifo(const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

std::optional<std::filesystem::path> EndlessDevice() { return "/dev/zero"; }

std::optional<std::filesystem::path> FullDevice() { return "/dev/full"; }

#endif

}  // namespace tw_test
