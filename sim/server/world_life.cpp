/*
 * Keeps a simulated population alive through the Game singleton, holding creatures and eggs only
 * by weak pointer so the game may destroy either at any moment and later lookups just skip them.
 * Populate spawns the target number and lays eggs near some egg-layers. Each Step then, in a fixed
 * order, rots old eggs, prunes entries the game no longer resolves, kills a few, grows one
 * creature up, runs matings that may lay eggs, hatches one egg and tops the population up. Class
 * paths are interned into small ids shared by creatures_ and class_by_name_, so Census can index a
 * vector by id.
 */
#include "sim/server/world_life.h"

#include <algorithm>

#include "sim/catalog/catalog.h"
#include "sim/game/game.h"
#include "sim/text/widen.h"
#include "src/host/utf16.h"

namespace sim::server {

namespace {

using ::sim::Game;

// Given to fertile eggs as what hatches; Hatching treats an egg as fertile only when its item has
// a class to spawn.
constexpr const char* kEggHatches =
    "/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP_C";
// Each egg lands up to 400 units either way in X and Y from its layer, at the layer's Z.
constexpr float kEggSpread = 400.0f;
// An egg nobody hatched rots away this long after it was laid, as bodies decay in the game: without
// it, eggs laid faster than they hatch would fill a long-running world.
constexpr std::uint64_t kEggRotSeconds = 600;

APrimalDinoCharacter* AsCreature(UObject* object) {
  return object ? static_cast<APrimalDinoCharacter*>(object) : nullptr;
}

bool IsBaby(const APrimalDinoCharacter* dino) {
  return (dino->dino_flags & (1u << ::sim::kIsBabyBit)) != 0;
}

}  // namespace

// The area covers a 40000 by 40000 square centred on the origin: indices 0 and 1 are the low X and
// Y corner, 2 and 3 the high one.
WorldLife::WorldLife(std::size_t target, std::uint64_t seed) : random_(seed), target_(target) {
  wild_mix_.classes = catalog::CommonIslandClasses();
  wild_mix_.baby_fraction = 0.3;
  wild_mix_.wild_fraction = 0.75;
  wild_mix_.egg_layer_fraction = 0.3;
  // Dense enough that egg-layers find eggs of others nearby now and then.
  wild_mix_.area[0] = wild_mix_.area[1] = -20000.0f;
  wild_mix_.area[2] = wild_mix_.area[3] = 20000.0f;
}

// Names are the prefix plus a counter shared with eggs, so "dino1", "egg2" and "hatchling3" never
// repeat and class_by_name_ keeps one entry per creature.
APrimalDinoCharacter* WorldLife::Born(scenario::PopulateAction mix, std::string prefix) {
  Game& game = Game::Get();
  ::sim::CreatureSpec spec =
      GenerateCreature(random_, mix, std::move(prefix) + std::to_string(++next_name_));
  APrimalDinoCharacter* dino = game.Spawn(spec);
  const std::uint32_t class_id = ClassId(spec.class_path);
  class_by_name_[spec.name] = class_id;
  // Recorded before BeginPlay, so the creature is already tracked when the game starts it.
  creatures_.push_back({game.WeakOf(dino), spec.name, class_id});
  ++counts_.born;
  game.BeginPlay(dino);
  return dino;
}

void WorldLife::DropEgg(FVector near) {
  Game& game = Game::Get();
  ::sim::DroppedItemSpec spec;
  spec.name = "egg" + std::to_string(++next_name_);
  spec.location = FVector{near.X + random_.Between(-kEggSpread, kEggSpread),
                          near.Y + random_.Between(-kEggSpread, kEggSpread), near.Z};
  spec.egg = true;
  // Some eggs are duds that will never hatch; the plugin must not count them.
  if (random_.Chance(0.8)) spec.hatches = text::Utf8ToUtf16(kEggHatches);
  // steps_ never decreases, so appending keeps eggs_ sorted by laid, which RotEggs relies on.
  eggs_.push_back({game.WeakOf(game.Drop(spec)), steps_});
}

void WorldLife::Populate() {
  for (std::size_t i = 0; i < target_; ++i) Born(wild_mix_, "dino");
  // Eggs lie around a tenth of the egg-layers at the start.
  for (std::size_t i = 0; i < target_ / 10; ++i) {
    if (APrimalDinoCharacter* layer = Pick(true)) {
      for (int k = 0; k < 3; ++k) DropEgg(layer->location);
    }
  }
}

APrimalDinoCharacter* WorldLife::Pick(bool egg_layer) {
  if (creatures_.empty()) return nullptr;
  // Eight random draws with repeats; null when all eight miss even if a match exists, so every
  // caller treats null as skipping this turn.
  for (int attempt = 0; attempt < 8; ++attempt) {
    APrimalDinoCharacter* dino =
        AsCreature(Game::Get().Resolve(creatures_[random_.Below(creatures_.size())].weak));
    if (!dino || dino->dead) continue;
    if (egg_layer && !dino->BaseEggClass) continue;
    return dino;
  }
  return nullptr;
}

// A dead body still resolves, so it stays a member, and keeps its name in class_by_name_, until
// the game lets it decay.
void WorldLife::Prune() {
  Game& game = Game::Get();
  auto gone = [&game](const FWeakObjectPtr& weak) { return game.Resolve(weak) == nullptr; };
  const auto member_gone = [&](const Member& member) {
    if (!gone(member.weak)) return false;
    class_by_name_.erase(member.name);
    return true;
  };
  creatures_.erase(std::remove_if(creatures_.begin(), creatures_.end(), member_gone),
                   creatures_.end());
  eggs_.erase(std::remove_if(eggs_.begin(), eggs_.end(),
                             [&gone](const Egg& egg) { return gone(egg.weak); }),
              eggs_.end());
}

void WorldLife::Step() {
  // Pruning before the rest makes Pick draw mostly entries that still resolve; the counts in
  // Deaths and Matings still include bodies.
  ++steps_;
  RotEggs();
  Prune();
  Deaths();
  // Babies grow up.
  if (APrimalDinoCharacter* dino = Pick(false); dino && random_.Chance(0.3)) {
    Game::Get().SetBaby(dino, false);
  }
  Matings();
  Hatching();
  Arrivals();
}

// Eggs are kept in the order they were laid: the rotten ones are at the front.
void WorldLife::RotEggs() {
  Game& game = Game::Get();
  auto fresh = eggs_.begin();
  // An egg laid in step 5 rots in step 605; laid is never above steps_, so the unsigned difference
  // cannot wrap.
  for (; fresh != eggs_.end() && steps_ - fresh->laid >= kEggRotSeconds; ++fresh) {
    if (UObject* egg = game.Resolve(fresh->weak)) game.DestroyActor(static_cast<AActor*>(egg));
  }
  eggs_.erase(eggs_.begin(), fresh);
}

void WorldLife::Deaths() {
  // About one in two thousand creatures a second dies in the wild; the game lets the body decay.
  const std::size_t deaths = std::max<std::size_t>(creatures_.size() / 2000, 1);
  for (std::size_t i = 0; i < deaths && random_.Chance(0.5); ++i) {
    if (APrimalDinoCharacter* dino = Pick(false)) {
      Game::Get().Kill(dino);
      ++counts_.died;
    }
  }
}

// Matings between egg-layers; one that proceeds lays an egg.
void WorldLife::Matings() {
  Game& game = Game::Get();
  // One try per 500 creatures, at least one, each taken only on a coin toss.
  const std::size_t tries = std::max<std::size_t>(creatures_.size() / 500, 1);
  for (std::size_t i = 0; i < tries; ++i) {
    if (!random_.Chance(0.5)) continue;
    APrimalDinoCharacter* dino = Pick(true);
    APrimalDinoCharacter* mate = Pick(true);
    if (!dino || !mate || dino == mate) continue;
    // Whether the mating ran is read from the actions the game appended during this one Mate call.
    const std::size_t before = game.actions().size();
    game.Mate(dino, mate);
    const auto& actions = game.actions();
    const bool ran = std::any_of(
        actions.begin() + static_cast<std::ptrdiff_t>(before), actions.end(),
        [](const ::sim::GameAction& a) { return a.kind == ::sim::GameAction::kMatingRan; });
    if (ran) {
      ++counts_.matings_proceeded;
      DropEgg(dino->location);
    } else {
      ++counts_.matings_refused;
    }
  }
}

// Now and then an egg hatches into a wild baby (a dud just goes).
void WorldLife::Hatching() {
  if (eggs_.empty() || !random_.Chance(0.3)) return;
  Game& game = Game::Get();
  const std::size_t which = random_.Below(eggs_.size());
  auto* egg = static_cast<ADroppedItem*>(game.Resolve(eggs_[which].weak));
  // An egg already gone keeps its entry until the next Prune.
  if (!egg) return;
  const FVector where = egg->location;
  const bool fertile = egg->MyItem && egg->MyItem->EggDinoClassToSpawn;
  // Destroyed hatched or not; its entry leaves eggs_ at the next Prune.
  game.DestroyActor(egg);
  // No hatchling once the tracked creatures, bodies included, reach twice the target.
  if (fertile && creatures_.size() < target_ * 2) {
    scenario::PopulateAction hatchling = wild_mix_;
    hatchling.baby_fraction = 1.0;
    hatchling.wild_fraction = 1.0;
    // A 2 by 2 area around the egg, so the baby spawns where the egg lay.
    hatchling.area[0] = where.X - 1, hatchling.area[2] = where.X + 1;
    hatchling.area[1] = where.Y - 1, hatchling.area[3] = where.Y + 1;
    Born(hatchling, "hatchling");
  }
}

// New arrivals keep the living population near its target.
void WorldLife::Arrivals() {
  Game& game = Game::Get();
  std::size_t alive = 0;
  for (const Member& member : creatures_) {
    if (APrimalDinoCharacter* dino = AsCreature(game.Resolve(member.weak)); dino && !dino->dead) {
      ++alive;
    }
  }
  // Target 1000 with 900 alive gives min(100, 20) = 20 arrivals; target 30 with 29 alive gives 1.
  const std::size_t arrivals =
      alive < target_
          ? std::min<std::size_t>(target_ - alive, std::max<std::size_t>(target_ / 50, 1))
          : 0;
  for (std::size_t i = 0; i < arrivals; ++i) Born(wild_mix_, "dino");
}

LifeCounts WorldLife::Count() const {
  Game& game = Game::Get();
  LifeCounts counts = counts_;
  // Creatures counts bodies too; babies only living ones.
  counts.creatures = 0;
  counts.babies = 0;
  for (const Member& member : creatures_) {
    APrimalDinoCharacter* dino = AsCreature(game.Resolve(member.weak));
    if (!dino) continue;
    ++counts.creatures;
    if (!dino->dead && IsBaby(dino)) ++counts.babies;
  }
  counts.eggs = 0;
  for (const Egg& egg : eggs_) counts.eggs += game.Resolve(egg.weak) != nullptr;
  return counts;
}

std::uint32_t WorldLife::ClassId(const std::optional<std::u16string>& class_path) {
  const std::string path = class_path ? tarnwick::platform::Utf16ToUtf8(*class_path) : "";
  // Linear search; an id is a position in class_paths_, which only grows, so ids stay fixed. No
  // class path is interned as "".
  const auto known = std::find(class_paths_.begin(), class_paths_.end(), path);
  if (known != class_paths_.end()) return static_cast<std::uint32_t>(known - class_paths_.begin());
  class_paths_.push_back(path);
  return static_cast<std::uint32_t>(class_paths_.size() - 1);
}

std::vector<ClassCensus> WorldLife::Census() const {
  Game& game = Game::Get();
  // One entry per class ever seen, including classes with no creature left.
  std::vector<ClassCensus> census(class_paths_.size());
  for (std::size_t i = 0; i < census.size(); ++i) census[i].class_path = class_paths_[i];
  for (const Member& member : creatures_) {
    APrimalDinoCharacter* dino = AsCreature(game.Resolve(member.weak));
    if (!dino) continue;
    ClassCensus& c = census[member.class_id];
    ++c.creatures;
    if (dino->dead) continue;
    ++c.alive;
    if (!IsBaby(dino)) continue;
    ++c.babies;
    if (dino->TargetingTeam == ::sim::kWildTeam) ++c.wild_babies;
  }
  return census;
}

const std::string* WorldLife::ClassOf(const std::string& name) const {
  const auto found = class_by_name_.find(name);
  return found == class_by_name_.end() ? nullptr : &class_paths_[found->second];
}

}  // namespace sim::server
