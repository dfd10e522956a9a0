#include "sim/server/status.h"

namespace sim::server {

void CountCulls(const std::vector<::sim::GameAction>& actions, CullCounts& counts) {
  for (const ::sim::GameAction& action : actions) {
    if (action.kind == ::sim::GameAction::kDestroy) ++counts.destroyed;
    if (action.kind == ::sim::GameAction::kSuicide) ++counts.killed;
  }
}

std::string StatusLine(std::int64_t uptime_seconds, const LifeCounts& life, const CullCounts& culls,
                       const RconCounts& rcon, std::size_t game_objects) {
  return "status: up " + std::to_string(uptime_seconds) + " s | " + std::to_string(life.creatures) +
         " creatures, " + std::to_string(life.babies) + " babies, " + std::to_string(life.eggs) +
         " eggs on the ground | culled " + std::to_string(culls.destroyed + culls.killed) +
         " (destroy " + std::to_string(culls.destroyed) + ", suicide " +
         std::to_string(culls.killed) + ") | matings " + std::to_string(life.matings_proceeded) +
         " proceeded, " + std::to_string(life.matings_refused) + " refused | born " +
         std::to_string(life.born) + ", died " + std::to_string(life.died) + " | rcon commands " +
         std::to_string(rcon.commands) + ", connections " + std::to_string(rcon.connections) +
         " | game objects " + std::to_string(game_objects);
}

}  // namespace sim::server
