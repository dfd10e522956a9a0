/*
 * Runs the simulator binary as a child process from the source folder and returns its exit code
 * with its output, read back from the file it wrote. Scratch gives each test a randomly named
 * temporary folder that is removed when it goes, and WriteFile puts input files there.
 */
#include "tests/support/sim_process.h"

#include <fstream>
#include <random>
#include <sstream>

#include "tests/support/child_process.h"

namespace tw_test {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

Scratch::Scratch() {
  std::random_device entropy;
  // One random_device number in the name keeps tests that run at the same time in separate
  // folders.
  path_ = fs::temp_directory_path() / ("tarnwick-e2e-" + std::to_string(entropy()));
  fs::create_directories(path_);
}

Scratch::~Scratch() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of a destructor.
  fs::remove_all(path_, ignored);
}

std::string WriteFile(const Scratch& scratch, const std::string& name, const std::string& text) {
  const fs::path path = scratch.path() / name;
  std::ofstream(path, std::ios::binary) << text;
  return path.string();
}

Outcome RunSim(const std::vector<std::string>& args, const fs::path& output_file) {
  Outcome outcome;
  outcome.exit_code = RunChild(kSimBinary, args, kSourceDir, output_file);
  // The file is read only after RunChild has returned.
  outcome.output = ReadFile(output_file);
  return outcome;
}

}  // namespace tw_test
