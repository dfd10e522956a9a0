// What a scenario verb may do to the running server, besides calling the game and the host
// directly: the report and its timeline, the server folder, the plugin, and the creatures, items,
// players and RCON connection the run keeps by name. The runner is the one implementation.
#ifndef TARNWICK_SIM_SCENARIO_SCENARIO_STAGE_H_
#define TARNWICK_SIM_SCENARIO_SCENARIO_STAGE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "sim/game/game.h"
#include "sim/report/report.h"
#include "sim/session/server_folder.h"

namespace sim::scenario {

class ScenarioStage {
 public:
  virtual ~ScenarioStage() = default;

  // The simulated second the event runs at.
  virtual std::int64_t now() const = 0;
  virtual report::Report& report() = 0;
  virtual const session::ServerFolder& folder() const = 0;

  // Takes what the game and the host recorded since the last call into the report.
  virtual void Absorb() = 0;
  // Checks config.json as it stands now and records it, with where it came from.
  virtual void RecordConfig(const std::string& origin) = 0;
  // Detaches and unloads the plugin; false (and nothing done) when it is not loaded.
  virtual bool UnloadPlugin() = 0;
  virtual bool plugin_loaded() const = 0;

  // The record of the creature of that name, named or generated; null when there is none. When
  // two creatures share a name, the one added first.
  virtual report::CreatureRecord* FindCreature(const std::string& name) = 0;
  // The living creature of that name, or null after noting in the timeline that `verb` skipped
  // it because it is gone.
  virtual APrimalDinoCharacter* LiveCreature(const std::string& name, std::string_view verb) = 0;
  // Puts a creature into the game and the report, then the game calls BeginPlay on it.
  virtual void AddAndBeginPlay(const ::sim::CreatureSpec& spec, report::CreatureRecord record) = 0;
  // A living creature leaves by the scenario's hand.
  virtual void Gone(report::CreatureRecord& record, report::Fate fate) = 0;

  // The dropped item of that name (empty until one is dropped).
  virtual FWeakObjectPtr& Item(const std::string& name) = 0;
  // The player of that name, made on first use, with admin rights as given now.
  virtual AShooterPlayerController* Player(const std::string& name, bool admin) = 0;
  // The logged-in RCON client the scenario's commands come from, opened on first use.
  virtual RCONClientConnection* RconConnection() = 0;
};

}  // namespace sim::scenario

#endif  // TARNWICK_SIM_SCENARIO_SCENARIO_STAGE_H_
