// Runs a program as a child process and waits for it: fork and exec on POSIX, CreateProcess on
// Windows.
#ifndef TARNWICK_TESTS_SUPPORT_CHILD_PROCESS_H_
#define TARNWICK_TESTS_SUPPORT_CHILD_PROCESS_H_

#include <filesystem>
#include <string>
#include <vector>

namespace tw_test {

// Runs `program` with `args` in `directory`, its standard output and error both written to
// `output_file` (created or emptied), its standard input the caller's. Returns its exit status:
// 128 + the signal's number when a signal ended it (POSIX), -1 when it could not be started.
int RunChild(const std::filesystem::path& program, const std::vector<std::string>& args,
             const std::filesystem::path& directory, const std::filesystem::path& output_file);

}  // namespace tw_test

#endif  // TARNWICK_TESTS_SUPPORT_CHILD_PROCESS_H_
