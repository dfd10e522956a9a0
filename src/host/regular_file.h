// Opening a file that must be a regular file, a platform service. A path that names a FIFO, a
// device, a socket or a folder is refused without reading from it, so a read can never block on
// a pipe that nobody writes to, nor run on without end from a device such as /dev/zero.
#ifndef TARNWICK_SRC_HOST_REGULAR_FILE_H_
#define TARNWICK_SRC_HOST_REGULAR_FILE_H_

#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <system_error>

namespace tarnwick::platform {

struct OpenedFile {
  enum class Outcome {
    kOpened,      // `stream` reads the file from its start
    kMissing,     // no such file
    kNotRegular,  // a folder, a FIFO, a device or a socket: `kind` says which
    kFailed,      // it exists but could not be opened: `error` says why
  };
  Outcome outcome = Outcome::kFailed;
  std::unique_ptr<std::istream> stream;  // kOpened only; a read error sets its badbit
  std::uint64_t size = 0;                // kOpened: the file's size when it was opened
  const char* kind = "";                 // kNotRegular: "a folder", "a FIFO (named pipe)", ...
  std::error_code error;                 // kFailed: the system's reason, when it gave one
};

enum class FileMode {
  kBinary,  // the bytes as they are
  kText,    // Windows: the C runtime's text mode (CR LF read as LF); elsewhere the same as binary
};

// Opens the file at `path` for reading when it is a regular file (or a link to one). Never
// opens anything else for reading, and never blocks.
OpenedFile OpenRegularFile(const std::filesystem::path& path, FileMode mode);

}  // namespace tarnwick::platform

#endif  // TARNWICK_SRC_HOST_REGULAR_FILE_H_
