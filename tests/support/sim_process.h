// Runs tarnwick-sim as a process, the way an admin does, for the end-to-end tests: from the
// source folder (scenarios name paths relative to it), with its output collected.
#ifndef TARNWICK_TESTS_SUPPORT_SIM_PROCESS_H_
#define TARNWICK_TESTS_SUPPORT_SIM_PROCESS_H_

#include <filesystem>
#include <string>
#include <vector>

namespace tw_test {

inline const std::filesystem::path kSourceDir = TW_SOURCE_DIR;
inline const std::filesystem::path kSimBinary = TW_SIM_BINARY;

struct Outcome {
  int exit_code = -1;
  std::string output;  // stdout and stderr together
};

std::string ReadFile(const std::filesystem::path& path);

inline bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A scratch folder per test, removed afterwards.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Writes `text` to the file `name` in the scratch folder, as bytes; returns its path.
std::string WriteFile(const Scratch& scratch, const std::string& name, const std::string& text);

// Runs the simulator with `args` from the source folder; its output goes through `output_file`.
Outcome RunSim(const std::vector<std::string>& args, const std::filesystem::path& output_file);

}  // namespace tw_test

#endif  // TARNWICK_TESTS_SUPPORT_SIM_PROCESS_H_
