// Standard output and error shown right in a Windows console: the program writes UTF-8, and a
// console shows bytes in its own code page (437, 850...), so "Rëx" would come out as "R├½x".
#ifndef TARNWICK_SIM_PLATFORM_CONSOLE_OUTPUT_H_
#define TARNWICK_SIM_PLATFORM_CONSOLE_OUTPUT_H_

#include <memory>
#include <ostream>
#include <streambuf>

namespace sim::platform {

enum class StandardStream { kOutput, kError };

// While it lives, what `stream` is given reaches the console as UTF-16 (WriteConsoleW), when the
// standard stream `which` is a Windows console; `stream` must be the one writing to it
// (std::cout, std::cerr). The console's code page stays as it was, so nothing changes for the
// programs run after this one in the same console. Output to a file or a pipe keeps its bytes,
// and on other systems nothing changes: a terminal there takes UTF-8 as it is.
class ConsoleOutput {
 public:
  ConsoleOutput(std::ostream& stream, StandardStream which);
  ~ConsoleOutput();
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;

  class Buffer;

 private:
  std::ostream& stream_;
  std::unique_ptr<Buffer> buffer_;  // null: the stream writes as before
  std::streambuf* previous_ = nullptr;
};

}  // namespace sim::platform

#endif  // TARNWICK_SIM_PLATFORM_CONSOLE_OUTPUT_H_
