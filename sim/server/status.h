// What `serve` tells its admin about the running server: the status line it prints every few
// seconds, the plugin's actions it counts, and the `status` console command's full picture (the
// creatures of each class with the blueprint path an IgnoreDinos entry must hold to spare them,
// the totals, and the config the plugin holds).
#ifndef TARNWICK_SIM_SERVER_STATUS_H_
#define TARNWICK_SIM_SERVER_STATUS_H_

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "sim/check/config_check.h"
#include "sim/game/game.h"
#include "sim/server/world_life.h"

namespace sim::server {

struct Culls {
  std::uint64_t destroyed = 0;
  std::uint64_t killed = 0;  // by Suicide
};

struct CullCounts {
  Culls total;
  // By class path (UTF-8, empty for none), for the creatures the living world made.
  std::map<std::string, Culls> by_class;
};

struct RconCounts {
  std::uint64_t commands = 0;     // run since the start
  std::uint64_t connections = 0;  // open now
};

// The config the plugin holds: the file as it read it last at load or at an accepted reload.
struct ConfigInForce {
  std::string since;  // e.g. "read at load", "read by tw.reload (console) at 42 s"
  // The document as the plugin's reader parsed it.
  nlohmann::json document;
  check::ConfigCheck check;
};

// Adds the culls among `actions` (what the game did since the last look), by class as far as
// `life` still knows the creature.
void CountCulls(const std::vector<::sim::GameAction>& actions, const WorldLife& life,
                CullCounts& counts);

// `game_objects` is the game's count of objects: it stays level while RCON clients come and go.
std::string StatusLine(std::int64_t uptime_seconds, const LifeCounts& life, const CullCounts& culls,
                       const RconCounts& rcon, std::size_t game_objects);

// The `status` command: the status line, the creatures of each class now (alive, babies, wild
// babies, culled since the start) with the blueprint path the plugin builds for the class and
// whether IgnoreDinos in force lists it, then each setting as the plugin reads it from the config
// in force (none: the plugin is not loaded). `checks_running` readings of the plugin are still
// being checked: the plugin may already hold a later config than `config`.
void PrintStatus(std::ostream& out, const std::string& status_line,
                 const std::vector<ClassCensus>& census, const CullCounts& culls,
                 const std::optional<ConfigInForce>& config, std::size_t checks_running = 0);

}  // namespace sim::server

#endif  // TARNWICK_SIM_SERVER_STATUS_H_
