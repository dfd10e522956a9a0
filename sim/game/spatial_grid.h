// A uniform grid over the world's actors (in the horizontal plane), for range queries. Results
// are sorted by object index, so a query is deterministic.
#ifndef TARNWICK_SIM_GAME_SPATIAL_GRID_H_
#define TARNWICK_SIM_GAME_SPATIAL_GRID_H_

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "sim/game/objects.h"

namespace sim {

class SpatialGrid {
 public:
  explicit SpatialGrid(float cell_size = 2000.0f) : cell_size_(cell_size) {}

  void Insert(AActor* actor, FVector location);
  void Remove(AActor* actor);
  void Move(AActor* actor, FVector location);
  // Actors whose location lies within `radius` (inclusive) of `center`, by object index, into
  // `found` (cleared first). The caller keeps `found` between queries, so that a query in a
  // steady world allocates nothing.
  void Query(FVector center, float radius, std::vector<AActor*>& found) const;
  std::size_t size() const { return count_; }
  void Clear();

  // True when the actor's location lies within the radius (squared) of `center`: the rule of
  // every range query.
  static bool Within(const AActor* actor, FVector center, double radius_sq);

 private:
  using CellKey = std::uint64_t;
  CellKey KeyOf(FVector location) const;

  float cell_size_;
  std::unordered_map<CellKey, std::vector<AActor*>> cells_;
  std::size_t count_ = 0;
};

}  // namespace sim

#endif  // TARNWICK_SIM_GAME_SPATIAL_GRID_H_
