// One simulated session: a server folder, the simulated host and game made fresh for it, the
// virtual clock, and the plugin loader. It owns the order of set-up and teardown for every caller
// (tarnwick-sim's run and serve, the test fixture, the soak):
//
// - set-up: lay out the server folder; reset host (its log file in the folder) and game; set the
//   clock.
// - audit: unload the plugin if still loaded; collect the game's garbage; read the account.
// - teardown: unload if still loaded; reset host and game; close the logs; remove a temporary
//   folder last (Windows removes no file that is still open).
//
// The host and the game are process-wide: one session at a time.
#ifndef TARNWICK_SIM_SESSION_SESSION_H_
#define TARNWICK_SIM_SESSION_SESSION_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "sim/host/plugin_loader.h"
#include "sim/session/server_folder.h"

namespace sim::server {

// What the game and the loader hold against the plugin at the end of a session.
struct SessionAudit {
  std::size_t live_blocks = 0;  // the game allocator's account: blocks not freed
  std::size_t live_bytes = 0;
  std::vector<std::string> allocator_misuse;  // double frees, frees of foreign pointers, ...
  std::vector<std::string> member_misuse;     // game functions, fields and bit fields misused
  // What the last unload found still registered with the host, or the library still mapped.
  std::vector<std::string> leftovers;
};

class Session {
 public:
  // Lays out the server folder (`server_dir`, or a fresh temporary one when none is given), gives
  // the host and the game a fresh start in it and sets the virtual clock to `start_time`. Throws
  // std::filesystem::filesystem_error or std::runtime_error when the folder cannot be made.
  Session(const std::optional<std::filesystem::path>& server_dir, std::int64_t start_time);
  // Unloads a plugin still loaded, resets host and game, closes the logs, then removes a
  // temporary folder. Never throws; what fails is reported on standard error.
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const ServerFolder& folder() const { return folder_; }
  ::sim::PluginLoader& loader() { return loader_; }

  // Loads the library at `path` through the simulated loader: true when its attach succeeded,
  // otherwise `error` says why and nothing stays loaded.
  bool Load(const std::string& path, std::string* error) { return loader_.Load(path, error); }
  // Detach and unload; what the plugin left registered is in leftovers(). No-op when not loaded.
  void Unload() { loader_.Unload(); }
  bool loaded() const { return loader_.loaded(); }
  const std::vector<std::string>& leftovers() const { return loader_.leftovers(); }

  // The plugin's reload command.
  static constexpr std::string_view kReloadCommand = "tw.reload";
  // Calls `reloaded` with "console" or "rcon" each time the host ran kReloadCommand's handler,
  // once the handler returned (its reply sent); null stops it. The plugin sees nothing of it. The
  // session's teardown drops it.
  void OnReload(std::function<void(std::string_view channel)> reloaded);

  // Writes the log lines (the plugin's and the host's) recorded since the last call to `out`, one
  // a line, and forgets them: a session that calls it as it goes holds none of them, however
  // long it runs. Returns how many it wrote.
  std::size_t WriteLog(std::ostream& out);

  // Unloads the plugin if still loaded, collects the game's garbage, and returns the account.
  // Host and game keep their state (a caller may still read the host's log).
  SessionAudit Audit();

 private:
  ServerFolder folder_;  // first made, last gone
  ::sim::PluginLoader loader_;
};

}  // namespace sim::server

#endif  // TARNWICK_SIM_SESSION_SESSION_H_
