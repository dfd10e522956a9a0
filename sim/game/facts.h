// Facts of the game that the simulation, the simulated server and the tests rely on, each written
// once. The plugin keeps its own copies in src/ (which never includes sim/); the simulation's tests
// check that the two agree.
#ifndef TARNWICK_SIM_GAME_FACTS_H_
#define TARNWICK_SIM_GAME_FACTS_H_

#include <cstdint>

namespace sim {

// The targeting team of every wild creature; a tamed one carries its tribe's team.
inline constexpr std::int32_t kWildTeam = 2000000000;

// The group of the game's actor octree that holds the dropped items.
inline constexpr std::int32_t kDroppedItemGroup = 9;

}  // namespace sim

#endif  // TARNWICK_SIM_GAME_FACTS_H_
