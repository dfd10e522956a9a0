/*
 * Builds one random creature spec from a populate action's class list, fractions and area. It
 * draws from the caller's Random in a fixed order: class, baby, team, egg-laying, then location.
 */
#include "sim/server/population.h"

#include "sim/server/widen.h"

namespace tarnwick::sim {

namespace {

// Tamed creatures belong to tribes with ids from here on.
constexpr std::int32_t kFirstTribe = 50000;

}  // namespace

::sim::CreatureSpec GenerateCreature(Random& random, const PopulateAction& params, std::string name,
                                     std::size_t* class_index) {
  ::sim::CreatureSpec spec;
  spec.name = std::move(name);
  const std::size_t which = random.Below(params.classes.size());
  // The chosen class index goes back to the caller only when it passes a pointer.
  if (class_index) *class_index = which;
  spec.class_path = Utf8ToUtf16(params.classes[which]);
  spec.baby = random.Chance(params.baby_fraction);
  // A tamed creature gets one of 1000 tribe ids, counted from kFirstTribe.
  spec.team = random.Chance(params.wild_fraction)
                  ? kWildTeam
                  : kFirstTribe + static_cast<std::int32_t>(random.Below(1000));
  spec.lays_eggs = random.Chance(params.egg_layer_fraction);
  // area holds two corners as x0, y0, x1, y1; each creature is placed on the ground plane at z 0.
  spec.location = FVector{random.Between(params.area[0], params.area[2]),
                          random.Between(params.area[1], params.area[3]), 0.0f};
  return spec;
}

}  // namespace tarnwick::sim
