// The files tarnwick-sim is given to read (a scenario, a config file) are hostile until read: only
// a regular file is read, up to a size limit, and JSON is taken only up to a nesting limit, so
// that nothing that walks a value (printing it, copying it, comparing it) can run out of stack.
#ifndef TARNWICK_SIM_TEXT_INPUT_FILE_H_
#define TARNWICK_SIM_TEXT_INPUT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sim::text {

inline constexpr std::uint64_t kMaxInputBytes = std::uint64_t{64} << 20;  // 64 MiB
inline constexpr std::size_t kMaxInputDepth = 100;

// A file that tarnwick-sim will not read; the message names the file and the limit it broke,
// e.g. "cannot read the scenario x.json: it is a FIFO (named pipe), not a regular file".
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The whole of the file at `path`, when it is a regular file of at most `max_bytes` bytes; throws
// InputError otherwise. `what` names the file's role in messages ("scenario", "config file").
// Never blocks on a FIFO and never reads from a device.
std::string ReadInputFile(const std::filesystem::path& path, std::string_view what,
                          std::uint64_t max_bytes = kMaxInputBytes);

// Throws the InputError ReadInputFile gives for the file at `path` when its `size` is over
// `max_bytes`. The check in a browser asks it of a dropped file before reading a byte of it.
void RequireInputSize(const std::filesystem::path& path, std::string_view what, std::uint64_t size,
                      std::uint64_t max_bytes = kMaxInputBytes);

// A JSON text that tarnwick-sim will not take: not JSON, a number out of range, or nested too
// deep. The message says what and where ("line 1, column 16"); `too_deep` tells the last apart.
class JsonTextError : public std::runtime_error {
 public:
  JsonTextError(const std::string& message, bool too_deep)
      : std::runtime_error(message), too_deep(too_deep) {}
  bool too_deep;
};

// Parses `text` as one JSON value (nothing but blanks after it), nested at most `max_depth`
// objects and arrays deep; throws JsonTextError. The parse itself never recurses.
nlohmann::json ParseJsonText(std::string_view text, std::size_t max_depth = kMaxInputDepth);

// Where the first JSON value of `text` nests deeper than `max_depth`, before any fault of its
// syntax, as "line 1, column 101"; nothing when it does not (a syntax fault first, or text after
// the value, is the business of whoever parses it).
std::optional<std::string> FindNestingFault(std::string_view text,
                                            std::size_t max_depth = kMaxInputDepth);

// "tarnwick-sim reads JSON nested at most 100 levels deep": what a refusal of a deep file adds.
std::string NestingLimit();

// A config file given on the command line, read as ReadInputFile does, and refused (InputError)
// when its JSON nests deeper than kMaxInputDepth. A text that is not JSON passes: judging it is
// the plugin's business.
std::string ReadConfigInput(const std::filesystem::path& path);

}  // namespace sim::text

#endif  // TARNWICK_SIM_TEXT_INPUT_FILE_H_
