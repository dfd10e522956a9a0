// The living world of `serve`: a population kept near its target size, in which wild babies and
// adults, tamed creatures and egg-layers are born, grow up, mate, lay eggs and die, so that the
// plugin has something to cull and to gate at every moment.
#ifndef TARNWICK_SIM_SERVER_WORLD_LIFE_H_
#define TARNWICK_SIM_SERVER_WORLD_LIFE_H_

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "sim/server/population.h"
#include "src/host/game_types.h"

namespace sim::server {

struct LifeCounts {
  std::size_t creatures = 0;  // in the world, alive or dead
  std::size_t babies = 0;     // alive babies
  std::size_t eggs = 0;       // eggs on the ground
  std::uint64_t born = 0;
  std::uint64_t died = 0;
  std::uint64_t matings_proceeded = 0;
  std::uint64_t matings_refused = 0;
};

class WorldLife {
 public:
  WorldLife(std::size_t target, std::uint64_t seed);

  // The first population and the eggs around it; the game calls BeginPlay on each creature.
  void Populate();
  // One second of life.
  void Step(std::int64_t now);
  // Counts, with creatures and babies looked up in the game now.
  LifeCounts Count() const;

 private:
  APrimalDinoCharacter* Born(PopulateAction mix, std::string prefix);
  void DropEgg(FVector near);
  APrimalDinoCharacter* Pick(bool egg_layer);
  void Prune();

  Random random_;
  std::size_t target_;
  PopulateAction wild_mix_;
  std::uint64_t next_name_ = 0;
  std::vector<FWeakObjectPtr> creatures_;  // may hold creatures already gone
  std::vector<FWeakObjectPtr> eggs_;
  std::deque<std::pair<std::int64_t, FWeakObjectPtr>> bodies_;  // dead, removed after a while
  LifeCounts counts_;
};

}  // namespace sim::server

#endif  // TARNWICK_SIM_SERVER_WORLD_LIFE_H_
