// Writing a file that tarnwick-sim is told to write (a report, a page): only a regular file, new
// or replaced. A FIFO (which would block the writer until someone reads it, for ever if nobody
// does), a device, a socket or a folder at that path is refused without being written.
#ifndef TARNWICK_SIM_PLATFORM_OUTPUT_FILE_H_
#define TARNWICK_SIM_PLATFORM_OUTPUT_FILE_H_

#include <filesystem>
#include <string_view>
#include <system_error>

namespace sim::platform {

struct OutputOutcome {
  enum class Kind {
    kWritten,     // the file holds the text, whole
    kNotRegular,  // something else is there: `what` says what; nothing was written
    kFailed,      // opening or writing failed: `error` says why, when the system said
  };
  Kind kind = Kind::kFailed;
  const char* what = "";  // kNotRegular: "a FIFO (named pipe)", "a device", "a folder", ...
  std::error_code error;  // kFailed
};

// What is at `path` now, if it is something other than a regular file (kNotRegular); kWritten
// when there is nothing there or a regular file (or a link to one): a write may go ahead.
OutputOutcome OutputAllowed(const std::filesystem::path& path);

// Writes `text` to `path`, replacing a regular file there. Never opens anything else for writing,
// and never waits for a FIFO's reader: a FIFO put there after the look is still refused.
OutputOutcome WriteRegularFile(const std::filesystem::path& path, std::string_view text);

}  // namespace sim::platform

#endif  // TARNWICK_SIM_PLATFORM_OUTPUT_FILE_H_
