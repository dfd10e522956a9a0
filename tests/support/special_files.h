// Files that are not regular files, for the tests of what reads refuse and writes report: a FIFO,
// a device that never ends, a device that is always full. Windows has neither at a path, so there
// the helpers say so and the test skips.
#ifndef TARNWICK_TESTS_SUPPORT_SPECIAL_FILES_H_
#define TARNWICK_TESTS_SUPPORT_SPECIAL_FILES_H_

#include <filesystem>
#include <optional>

namespace tw_test {

// Makes a FIFO (named pipe) at `path`; false where the platform has none at a path.
bool MakeFifo(const std::filesystem::path& path);

// A device that reads without end (/dev/zero); nothing where there is none at a path.
std::optional<std::filesystem::path> EndlessDevice();

// A device on which every write fails for want of space (/dev/full); nothing where there is none.
std::optional<std::filesystem::path> FullDevice();

}  // namespace tw_test

#endif  // TARNWICK_TESTS_SUPPORT_SPECIAL_FILES_H_
