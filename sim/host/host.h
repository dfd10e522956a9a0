// The simulated plugin host: one process-wide instance offering what the plugin imports (command
// registry, hook manager, game utilities, log sinks, current directory) and what the simulation
// drives it with. Tests give each case a fresh one with Reset().
#ifndef TARNWICK_SIM_HOST_HOST_H_
#define TARNWICK_SIM_HOST_HOST_H_

#include <spdlog/logger.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sim/host/commands.h"
#include "sim/host/hooks.h"
#include "sim/host/log_sinks.h"
#include "src/host/ark_api.h"
#include "src/host/host_export.h"

namespace sim {

class ARK_API ApiUtils : public ArkApi::IApiUtils {
 public:
  TArray<AActor*> GetAllActorsInRange(FVector location, float radius,
                                      EServerOctreeGroup::Type group) override;
};

class ARK_API Host {
 public:
  static Host& Get();

  // A fresh host for the server folder `server_dir` (its ArkApi/logs folder is created): empty
  // registries, no hooks, new sinks (the log file and a recording sink).
  void Reset(const std::string& server_dir);
  // Closes the log file and drops every sink, so the server folder can be removed: Windows
  // removes no file that is still open. Nothing may log or read recording() until the next Reset.
  void CloseLogs();

  Commands& commands() { return commands_; }
  Hooks& hooks() { return hooks_; }
  ApiUtils& api_utils() { return api_utils_; }
  std::vector<spdlog::sink_ptr>& sinks() { return sinks_; }
  RecordingSink& recording() { return *recording_; }
  // The server's current directory, as GetCurrentDir reports it to the plugin.
  const std::string& current_dir() const { return current_dir_; }
  // The log stays where Reset put it; only what the plugin is told changes.
  void set_current_dir(std::string dir) { current_dir_ = std::move(dir); }

  // Every registration, removal and hook call the host received, in order, one line each
  // ("RegisterConsoleCommand tw.reload", "InstallHook APrimalDinoCharacter.BeginPlay", ...).
  void Journal(std::string line) { journal_.push_back(std::move(line)); }
  const std::vector<std::string>& journal() const { return journal_; }
  std::vector<std::string> TakeJournal() { return std::exchange(journal_, {}); }

  // A line of the host's own in its log ("[ArkApi][warning] ...").
  void Note(const std::string& line);
  // Gives every sink a formatter made by the host again. The loader calls it after a plugin's
  // detach: a plugin that set a pattern left formatters whose code goes away with its library.
  void ResetSinkFormatters();
  // After a plugin library went away without its detach reaching the host first (a failed attach
  // on Windows): the formatters it left in the host's sinks are abandoned, not destroyed, and
  // the host's own put back.
  void AbandonPluginFormatters();

  static constexpr const char* kHostPattern = "%D %R [%n][%l] %v";

 private:
  Host() = default;

  Commands commands_;
  Hooks hooks_;
  ApiUtils api_utils_;
  std::vector<spdlog::sink_ptr> sinks_;
  std::shared_ptr<RecordingSink> recording_;
  std::shared_ptr<spdlog::logger> logger_;
  std::string current_dir_;
  std::vector<std::string> journal_;
};

}  // namespace sim

#endif  // TARNWICK_SIM_HOST_HOST_H_
