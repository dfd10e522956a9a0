// config.json as the plugin read it, once: a private copy of the file, made the moment the plugin
// comes to read it (at load, at "tw.reload"), which the plugin reads in its place. What the
// simulator judges afterwards (the config check, the config in force) is then the very bytes the
// plugin judged, whatever writes config.json in the meantime.
#ifndef TARNWICK_SIM_SESSION_CONFIG_READING_H_
#define TARNWICK_SIM_SESSION_CONFIG_READING_H_

#include <cstdint>
#include <filesystem>
#include <string>

namespace sim::session {

class ConfigReading {
 public:
  enum class Found {
    kFile,        // a regular file, copied whole: its bytes are at file()
    kMissing,     // no file (or a link to nothing)
    kNotRegular,  // a folder, a FIFO, a device, a socket: not opened, as the plugin opens none
    kFailed,      // it could not be opened (a loop of symbolic links, no permission) or copied
  };

  // No reading: kMissing, no copy.
  ConfigReading() = default;
  // Removes the copy, if there is one.
  ~ConfigReading();
  ConfigReading(ConfigReading&& other) noexcept;
  ConfigReading& operator=(ConfigReading&& other) noexcept;
  ConfigReading(const ConfigReading&) = delete;
  ConfigReading& operator=(const ConfigReading&) = delete;

  // Opens `source` as the plugin opens config.json (only a regular file or a link to one, never
  // waiting on a FIFO) and copies it to `copy`, replacing what was there. Nothing is left at
  // `copy` unless the whole file was copied. Never throws for what it finds at `source`.
  static ConfigReading Take(const std::filesystem::path& source, const std::filesystem::path& copy);
  // A reading that failed for `why` (kFailed), with no copy.
  static ConfigReading Failed(std::string why);

  Found found() const { return found_; }
  // kNotRegular: what it is ("a FIFO (named pipe)"); kFailed: why, in the system's words.
  const std::string& what() const { return what_; }
  // kFile: where the copy is; empty otherwise.
  const std::filesystem::path& file() const { return file_; }
  // kFile: the number of bytes copied.
  std::uint64_t size() const { return size_; }

  // Moves the copy to `path` (kFile only; a no-op otherwise), from where it is removed when the
  // reading goes. Throws std::filesystem::filesystem_error when it cannot be moved.
  void MoveTo(const std::filesystem::path& path);

  // In an admin's words, when the plugin could not open it: "config.json is a FIFO (named
  // pipe), not a regular file", "config.json cannot be read (Too many levels of symbolic
  // links)"; empty for kFile and kMissing.
  std::string Unopened() const;

 private:
  void Remove() noexcept;

  Found found_ = Found::kMissing;
  std::string what_;
  std::filesystem::path file_;
  std::uint64_t size_ = 0;
};

}  // namespace sim::session

#endif  // TARNWICK_SIM_SESSION_CONFIG_READING_H_
