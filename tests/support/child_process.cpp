/*
 * Starts a program with its standard output and error redirected to one file, waits for it and
 * returns its exit status. On POSIX this uses fork, chdir and execv. On Windows it uses
 * CreateProcessA with an inherited file handle, quoting the arguments into one command line. A
 * failure to start there is explained on the test's standard error.
 */
#include "tests/support/child_process.h"

#include <cstdio>
#include <system_error>

#ifdef _WIN32
#include "sim/platform/windows_lean.h"
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace tw_test {

namespace fs = std::filesystem;

#ifdef _WIN32
namespace {

// Quoted for the C runtime's command line parser: backslashes only count before a quote.
std::string QuoteArgument(const std::string& arg) {
  // A nonempty argument without spaces, tabs or quotes passes unchanged, while an empty one
  // becomes a pair of quotes.
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled and one more escapes the quote, so one backslash
    // followed by a quote becomes three backslashes and the quote. Backslashes elsewhere are
    // copied unchanged.
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  // Trailing backslashes are doubled so the closing quote still ends the argument: a path ending
  // in one backslash ends in two before the quote.
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

// A child that could not be started says why on the test's own standard error, so that a failed
// run names its cause in the test log (the child's output file may not even exist).
void SayWhy(const char* call, const fs::path& output_file) {
  const DWORD error = GetLastError();
  std::error_code exists_error;
  const bool folder = fs::exists(output_file.parent_path(), exists_error);
  std::fprintf(stderr, "RunChild: %s failed: Windows error %lu (%s); the output folder %s\n", call,
               static_cast<unsigned long>(error),
               std::system_category().message(static_cast<int>(error)).c_str(),
               folder ? "exists" : "is missing");
}

}  // namespace

int RunChild(const fs::path& program, const std::vector<std::string>& args,
             const fs::path& directory, const fs::path& output_file) {
  // Inheritable so the child, started with handle inheritance on, can write to it. FILE_SHARE_READ
  // lets the file be read while it is still open.
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE output = CreateFileW(output_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                    &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (output == INVALID_HANDLE_VALUE) {
    SayWhy("CreateFileW of the output file", output_file);
    return -1;
  }
  std::string command_line = QuoteArgument(program.string());
  for (const std::string& arg : args) command_line += " " + QuoteArgument(arg);
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = output;
  startup.hStdError = output;
  PROCESS_INFORMATION process{};
  int exit_code = -1;
  const std::string working_directory = directory.string();
  if (CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     working_directory.c_str(), &startup, &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    exit_code = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  } else {
    SayWhy("CreateProcessA", output_file);
  }
  CloseHandle(output);
  return exit_code;
}
#else
int RunChild(const fs::path& program, const std::vector<std::string>& args,
             const fs::path& directory, const fs::path& output_file) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    // In the child, the file takes descriptors 1 and 2 before the directory change. A child that
    // cannot change directory exits with 126, and one whose execv fails exits with 127.
    const int fd = open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 1);
    dup2(fd, 2);
    if (chdir(directory.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    std::string binary = program.string();
    argv.push_back(binary.data());
    // execv takes non-const char pointers, so the arguments are copied into strings whose buffers
    // it may point into.
    std::vector<std::string> copies = args;
    for (auto& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by signal 9 gives 128 + 9 = 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
#endif

}  // namespace tw_test
