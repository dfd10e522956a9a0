/*
 * Makes and owns a private copy of config.json. Take opens the source as the plugin would, streams
 * it into the copy and records what it found; the object owns the copy's path and removes that
 * file when destroyed, when assigned over, or when copying fails partway. A move hands the path
 * over and leaves the source kMissing with no file, so only one object ever removes it.
 */
#include "sim/session/config_reading.h"

#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include "src/host/regular_file.h"

namespace sim::session {

namespace {

namespace fs = std::filesystem;
using tarnwick::platform::OpenedFile;

}  // namespace

ConfigReading::~ConfigReading() { Remove(); }

// The moved-from object keeps no path, so its destructor removes nothing.
ConfigReading::ConfigReading(ConfigReading&& other) noexcept
    : found_(other.found_),
      what_(std::move(other.what_)),
      file_(std::exchange(other.file_, {})),
      size_(other.size_) {
  other.found_ = Found::kMissing;
}

ConfigReading& ConfigReading::operator=(ConfigReading&& other) noexcept {
  if (this != &other) {
    // Removes the copy this object held, which would otherwise be left on disk.
    Remove();
    found_ = std::exchange(other.found_, Found::kMissing);
    what_ = std::move(other.what_);
    file_ = std::exchange(other.file_, {});
    size_ = other.size_;
  }
  return *this;
}

ConfigReading ConfigReading::Take(const fs::path& source, const fs::path& copy) {
  ConfigReading reading;
  std::error_code ignored;
  // Cleared first, so a missing or unopenable source leaves nothing at copy.
  fs::remove(copy, ignored);
  OpenedFile file =
      tarnwick::platform::OpenRegularFile(source, tarnwick::platform::FileMode::kBinary);
  switch (file.outcome) {
    case OpenedFile::Outcome::kOpened:
      break;
    case OpenedFile::Outcome::kMissing:
      return reading;
    case OpenedFile::Outcome::kNotRegular:
      reading.found_ = Found::kNotRegular;
      reading.what_ = file.kind;
      return reading;
    case OpenedFile::Outcome::kFailed:
      reading.found_ = Found::kFailed;
      reading.what_ = file.error ? file.error.message() : "it cannot be opened";
      return reading;
  }
  // Taken from here on: a copy cut short is removed with the reading.
  reading.found_ = Found::kFailed;
  reading.file_ = copy;
  std::ofstream out(copy, std::ios::binary | std::ios::trunc);
  std::vector<char> buffer(64 * 1024);
  std::uint64_t size = 0;
  // A short last read sets the source's fail bit, but gcount still holds its bytes, which are
  // written before the loop ends: a 100 KiB file is read as 64 KiB then 36 KiB.
  while (out && *file.stream) {
    file.stream->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const std::streamsize got = file.stream->gcount();
    out.write(buffer.data(), got);
    size += static_cast<std::uint64_t>(got);
  }
  out.close();
  // bad marks a read error, as opposed to the end of file that ends every loop.
  if (file.stream->bad()) {
    reading.what_ = "reading it failed";
    reading.Remove();
  } else if (!out) {
    reading.what_ = "copying it for the plugin to " + copy.string() + " failed";
    reading.Remove();
  } else {
    reading.found_ = Found::kFile;
    reading.size_ = size;
  }
  return reading;
}

ConfigReading ConfigReading::Failed(std::string why) {
  ConfigReading reading;
  reading.found_ = Found::kFailed;
  reading.what_ = std::move(why);
  return reading;
}

void ConfigReading::MoveTo(const fs::path& path) {
  if (found_ != Found::kFile) return;
  // rename throws on failure before file_ changes, so the reading still owns its old copy.
  fs::rename(file_, path);
  file_ = path;
}

std::string ConfigReading::Unopened() const {
  switch (found_) {
    case Found::kNotRegular:
      return "config.json is " + what_ + ", not a regular file";
    case Found::kFailed:
      return "config.json cannot be read (" + what_ + ")";
    case Found::kFile:
    case Found::kMissing:
      return "";
  }
  return "";
}

void ConfigReading::Remove() noexcept {
  if (file_.empty()) return;
  std::error_code ignored;
  fs::remove(file_, ignored);
  file_.clear();
}

}  // namespace sim::session
