// The status line `serve` prints every few seconds, and the plugin's actions it counts.
#ifndef TARNWICK_SIM_SERVER_STATUS_H_
#define TARNWICK_SIM_SERVER_STATUS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "sim/game/game.h"
#include "sim/server/world_life.h"

namespace sim::server {

struct CullCounts {
  std::uint64_t destroyed = 0;
  std::uint64_t killed = 0;  // by Suicide
};

struct RconCounts {
  std::uint64_t commands = 0;     // run since the start
  std::uint64_t connections = 0;  // open now
};

// Adds the culls among `actions` (what the game did since the last look).
void CountCulls(const std::vector<::sim::GameAction>& actions, CullCounts& counts);

// `game_objects` is the game's count of objects: it stays level while RCON clients come and go.
std::string StatusLine(std::int64_t uptime_seconds, const LifeCounts& life, const CullCounts& culls,
                       const RconCounts& rcon, std::size_t game_objects);

}  // namespace sim::server

#endif  // TARNWICK_SIM_SERVER_STATUS_H_
