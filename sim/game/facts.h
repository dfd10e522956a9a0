// Facts of the game that the simulation, the simulated server and the tests rely on, each written
// once. The plugin keeps its own copies in src/ (which never includes sim/); the simulation's tests
// check that the two agree.
#ifndef TARNWICK_SIM_GAME_FACTS_H_
#define TARNWICK_SIM_GAME_FACTS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// The targeting team of every wild creature; a tamed one carries its tribe's team.
inline constexpr std::int32_t kWildTeam = 2000000000;

// The group of the game's actor octree that holds the dropped items.
inline constexpr std::int32_t kDroppedItemGroup = 9;

// The creature classes of a generated population that names none: a few of the game's common
// creatures, by blueprint path.
inline const std::vector<std::string>& DefaultPopulateClasses() {
  static const std::vector<std::string> classes = {
      "/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP_C",
      "/Game/PrimalEarth/Dinos/Raptor/Raptor_Character_BP.Raptor_Character_BP_C",
      "/Game/PrimalEarth/Dinos/Trike/Trike_Character_BP.Trike_Character_BP_C",
      "/Game/PrimalEarth/Dinos/Stego/Stego_Character_BP.Stego_Character_BP_C",
      "/Game/PrimalEarth/Dinos/Rex/Rex_Character_BP.Rex_Character_BP_C",
      "/Game/PrimalEarth/Dinos/Parasaur/Parasaur_Character_BP.Parasaur_Character_BP_C",
  };
  return classes;
}

}  // namespace sim

#endif  // TARNWICK_SIM_GAME_FACTS_H_
