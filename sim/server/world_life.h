// The living world of `serve`: a population kept near its target size, in which wild babies and
// adults, tamed creatures and egg-layers are born, grow up, mate, lay eggs and die, so that the
// plugin has something to cull and to gate at every moment.
#ifndef TARNWICK_SIM_SERVER_WORLD_LIFE_H_
#define TARNWICK_SIM_SERVER_WORLD_LIFE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sim/scenario/population.h"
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

// The creatures of one class in the world now.
struct ClassCensus {
  std::string class_path;       // UTF-8; empty for creatures without a class
  std::size_t creatures = 0;    // in the world, alive or dead
  std::size_t alive = 0;        // of them alive
  std::size_t babies = 0;       // of them alive babies
  std::size_t wild_babies = 0;  // of them alive babies of the wild team: what the plugin culls
};

class WorldLife {
 public:
  WorldLife(std::size_t target, std::uint64_t seed);

  // The first population and the eggs around it; the game calls BeginPlay on each creature.
  void Populate();
  // One second of life.
  void Step();
  // Counts, with creatures and babies looked up in the game now.
  LifeCounts Count() const;
  // The creatures in the world by class, in the order the classes first appeared.
  std::vector<ClassCensus> Census() const;
  // The class path (UTF-8, empty for none) of the creature of that name, while this world still
  // holds it (one culled by destroy until the next Step, one that died until its body decays);
  // null for a name it does not hold.
  const std::string* ClassOf(const std::string& name) const;

 private:
  APrimalDinoCharacter* Born(scenario::PopulateAction mix, std::string prefix);
  void DropEgg(FVector near);
  APrimalDinoCharacter* Pick(bool egg_layer);
  void Prune();
  void RotEggs();
  // The parts of one Step, in its order.
  void Deaths();
  void Matings();
  void Hatching();
  void Arrivals();

  struct Member {
    FWeakObjectPtr weak;  // may resolve to nothing: the creature is gone
    std::string name;
    std::uint32_t class_id = 0;
  };
  std::uint32_t ClassId(const std::optional<std::u16string>& class_path);

  scenario::Random random_;
  std::size_t target_;
  scenario::PopulateAction wild_mix_;
  std::uint64_t next_name_ = 0;
  std::vector<Member> creatures_;
  std::unordered_map<std::string, std::uint32_t> class_by_name_;  // of every member
  std::vector<std::string> class_paths_;                          // by class id
  struct Egg {
    FWeakObjectPtr weak;  // may resolve to nothing: hatched, rotten or gone
    std::uint64_t laid;   // the Step it was laid in (0: before the first)
  };
  std::vector<Egg> eggs_;  // in the order they were laid
  std::uint64_t steps_ = 0;
  LifeCounts counts_;
};

}  // namespace sim::server

#endif  // TARNWICK_SIM_SERVER_WORLD_LIFE_H_
