// One simulated session: a server folder, the simulated host and game made fresh for it, the
// virtual clock, and the plugin loader. It owns the order of set-up and teardown for every caller
// (tarnwick-sim's run and serve, the test fixture, the soak):
//
// - set-up: lay out the server folder; reset host (its log file in the folder) and game; set the
//   clock.
// - one server second (PlaySecond): the clock; what the world does (a scenario's events, serve's
//   world life, the soak's population); the host's timer callbacks and what the game and host
//   recorded; the game's end of the second (bodies decay, destroyed objects are freed).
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
#include "sim/session/config_reading.h"
#include "sim/session/server_folder.h"
#include "sim/session/session_audit.h"

namespace sim::session {

// The parts of one server second that are the caller's; the session runs them in its order.
struct SecondSteps {
  std::function<void()> world;    // what the world does first in the second; may be null
  std::function<void()> records;  // after the host's timer callbacks ran; may be null
};

// What the game does with its dead and destroyed at the end of each second of a session.
enum class Remains {
  // Bodies decay (sim::Game::kBodyDecaySeconds) and destroyed objects are freed, as on a server.
  kDecayAndCollect,
  // Everything stays until the audit, so that a test may still ask a dead or destroyed
  // creature's state through its pointer.
  kKeepUntilAudit,
};

class Session {
 public:
  // Lays out the server folder (`server_dir`, or a fresh temporary one when none is given), gives
  // the host and the game a fresh start in it and sets the virtual clock to `start_time`. Throws
  // std::filesystem::filesystem_error or std::runtime_error when the folder cannot be made.
  Session(const std::optional<std::filesystem::path>& server_dir, std::int64_t start_time,
          Remains remains = Remains::kDecayAndCollect);
  // Unloads a plugin still loaded, resets host and game, closes the logs, then removes a
  // temporary folder. Never throws; what fails is reported on standard error.
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const ServerFolder& folder() const { return folder_; }
  ::sim::PluginLoader& loader() { return loader_; }

  // Loads the library at `path` through the simulated loader: true when its attach succeeded,
  // otherwise `error` says why and nothing stays loaded. With `reading`, the plugin reads a copy
  // of config.json taken just before (ConfigReading), which `reading` then holds.
  bool Load(const std::string& path, std::string* error, ConfigReading* reading = nullptr);
  // Detach and unload; what the plugin left registered is in leftovers(). No-op when not loaded.
  void Unload() { loader_.Unload(); }
  bool loaded() const { return loader_.loaded(); }
  const std::vector<std::string>& leftovers() const { return loader_.leftovers(); }

  // The plugin's reload command.
  static constexpr std::string_view kReloadCommand = "tw.reload";
  // config.json as it stands now, copied as the plugin would read it (see ConfigReading), for a
  // judge that is not the plugin: the plugin is not involved.
  ConfigReading TakeReading() { return reader_.Copy(); }

  // One run of kReloadCommand's handler.
  struct Reload {
    std::string channel;                     // "console" or "rcon"
    std::optional<std::int32_t> request_id;  // over RCON: the id of the request
    ConfigReading reading;                   // config.json as the plugin read it
  };
  // Calls `reloaded` each time the host ran kReloadCommand's handler, once the handler returned
  // (its reply sent); null stops it. While it is set, the handler reads a copy of config.json
  // taken as the command came, which the call hands over (Reload::reading): the plugin reads
  // config.json when the command runs, as ever, and whatever judges the reading afterwards judges
  // the same bytes. The plugin sees nothing else of it. The session's teardown drops it.
  void OnReload(std::function<void(Reload reload)> reloaded);

  // Writes the log lines (the plugin's and the host's) recorded since the last call to `out`, one
  // a line, and forgets them: a session that calls it as it goes holds none of them, however
  // long it runs. Returns how many it wrote.
  std::size_t WriteLog(std::ostream& out);

  // One server second, in this order: the virtual clock reads `clock`; `steps.world` runs; when
  // `tick`, the host runs its timer callbacks (the plugin's due checks) and `steps.records` runs;
  // then the game ends the second as `Remains` says. Exceptions of the steps pass through.
  void PlaySecond(std::int64_t clock, bool tick, const SecondSteps& steps);

  // Unloads the plugin if still loaded, collects the game's garbage, and returns the account.
  // Host and game keep their state (a caller may still read the host's log).
  SessionAudit Audit();

 private:
  // Copies config.json for the plugin to read (see ConfigReading), and points the host's current
  // directory at the copy until Read() hands it over.
  class Reader {
   public:
    explicit Reader(const ServerFolder& folder) : folder_(folder) {}
    // A copy of config.json where the plugin reads it; the plugin is told the readings' folder
    // as the server's current directory until Read().
    void Take();
    ConfigReading Read();
    // A copy of config.json of its own, out of the plugin's way.
    ConfigReading Copy();

   private:
    // The copies handed over are numbered, each a file of its own.
    std::filesystem::path Numbered();

    const ServerFolder& folder_;
    ConfigReading taken_;
    std::uint64_t readings_ = 0;
  };

  ServerFolder folder_;  // first made, last gone
  ::sim::PluginLoader loader_;
  Remains remains_;
  Reader reader_{folder_};
};

}  // namespace sim::session

#endif  // TARNWICK_SIM_SESSION_SESSION_H_
