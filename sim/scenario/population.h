// Generated creatures for large scenarios (the populate verb's Parse and Run are in population.cpp)
// and for `serve`. The generator draws from its own
// seeded engine with its own arithmetic (not the standard library's distributions, whose results
// differ between implementations), so a seed gives the same creatures on every machine.
#ifndef TARNWICK_SIM_SCENARIO_POPULATION_H_
#define TARNWICK_SIM_SCENARIO_POPULATION_H_

#include <cstdint>
#include <random>
#include <string>

#include "sim/game/game.h"
#include "sim/scenario/scenario.h"

namespace sim::scenario {

class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  std::uint64_t Next() { return engine_(); }
  // Uniform in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  bool Chance(double probability) { return Unit() < probability; }
  // Uniform in [0, n); n > 0.
  std::uint64_t Below(std::uint64_t n) { return Next() % n; }
  float Between(float low, float high) { return low + static_cast<float>(Unit()) * (high - low); }

 private:
  std::mt19937_64 engine_;
};

// One creature of the mix `params` describes: baby or adult, wild (the cull team) or tamed (a
// player team), egg-layer or not, of one of its classes, somewhere in its area. `class_index`,
// when given, receives the position of the creature's class in params.classes.
::sim::CreatureSpec GenerateCreature(Random& random, const PopulateAction& params, std::string name,
                                     std::size_t* class_index = nullptr);

}  // namespace sim::scenario

#endif  // TARNWICK_SIM_SCENARIO_POPULATION_H_
