// The dedicated server's folder as the plugin host expects it: the plugin's library and its
// config.json under ArkApi/Plugins/Tarnwick/, the host's log under ArkApi/logs/. A temporary
// folder is removed again when the object goes.
#ifndef TARNWICK_SIM_SESSION_SERVER_FOLDER_H_
#define TARNWICK_SIM_SESSION_SERVER_FOLDER_H_

#include <filesystem>
#include <optional>
#include <string>

namespace sim::session {

class ServerFolder {
 public:
  // Lays out `dir` (created if missing, existing files kept), or a fresh temporary folder when
  // none is given, and marks it as tarnwick-sim's. A `dir` that holds files but no such mark is
  // an admin's (a real server's folder, say): it is refused (std::runtime_error) when it holds a
  // plugin library, which InstallPlugin would replace; the config.json it holds is never replaced
  // or removed, in this run or any later one. Throws std::filesystem::filesystem_error when the
  // folders cannot be made.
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
  // Throws std::runtime_error when the file cannot be written, or when it is the config.json of an
  // admin's folder (see the constructor) that tarnwick-sim did not write.
  void WriteConfig(const std::string& text) const;
  // Throws std::runtime_error for the config.json of an admin's folder, as WriteConfig.
  void RemoveConfig() const;

 private:
  // A `dir` given: refused, or taken with what it holds.
  void Adopt();
  void RefuseToReplaceTheAdminsConfig() const;

  std::filesystem::path root_;
  bool temporary_ = false;
  bool keeps_config_ = false;  // config.json is the admin's, found there at first use
};

// Where the plugin library is: TARNWICK_PLUGIN if set, else next to this executable.
std::filesystem::path FindPluginLibrary(const char* argv0);

}  // namespace sim::session

#endif  // TARNWICK_SIM_SESSION_SERVER_FOLDER_H_
