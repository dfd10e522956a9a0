// The dedicated server's folder as the plugin host expects it: the plugin's library and its
// config.json under ArkApi/Plugins/Tarnwick/, the host's log under ArkApi/logs/. A temporary
// folder is removed again when the object goes.
#ifndef TARNWICK_SIM_SESSION_SERVER_FOLDER_H_
#define TARNWICK_SIM_SESSION_SERVER_FOLDER_H_

#include <filesystem>
#include <optional>
#include <string>

namespace sim::server {

class ServerFolder {
 public:
  // Lays out `dir` (created if missing, existing files kept), or a fresh temporary folder when
  // none is given. Throws std::filesystem::filesystem_error when the folders cannot be made.
  explicit ServerFolder(const std::optional<std::filesystem::path>& dir);
  ~ServerFolder();
  ServerFolder(const ServerFolder&) = delete;
  ServerFolder& operator=(const ServerFolder&) = delete;

  const std::filesystem::path& root() const { return root_; }
  bool temporary() const { return temporary_; }
  std::filesystem::path plugin_dir() const;
  std::filesystem::path config_path() const;
  // Where the copies of config.json that the plugin reads go (see ConfigReading): a folder laid
  // out as a server folder of its own, made when first needed and removed with the session.
  std::filesystem::path readings_dir() const;

  // Copies the plugin library into the plugin folder (replacing an older copy) and returns the
  // path the loader should load it from.
  std::filesystem::path InstallPlugin(const std::filesystem::path& library) const;

  bool HasConfig() const;
  // Throws std::runtime_error when the file cannot be written.
  void WriteConfig(const std::string& text) const;
  void RemoveConfig() const;

 private:
  std::filesystem::path root_;
  bool temporary_ = false;
};

// Where the plugin library is: TARNWICK_PLUGIN if set, else next to this executable.
std::filesystem::path FindPluginLibrary(const char* argv0);

}  // namespace sim::server

#endif  // TARNWICK_SIM_SESSION_SERVER_FOLDER_H_
