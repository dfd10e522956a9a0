/*
 * Implements SpatialGrid. Each actor sits in the vector of the cell its X and Y fall into, keyed
 * by both cell coordinates packed into 64 bits, and keeps its own location and place in that
 * vector so Remove finds it without a search. A query visits either the cells the radius spans or,
 * when those outnumber the occupied cells, every occupied cell, then filters by true 3D distance.
 */
#include "sim/game/spatial_grid.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {
// Clamping to plus or minus 1e9 keeps a huge or infinite coordinate within int32; with cell size
// 2000, X -1 floors to cell -1 and X 3999 to cell 1.
std::int32_t CellOf(float coordinate, float cell_size) {
  const double cell = std::floor(static_cast<double>(coordinate) / cell_size);
  return static_cast<std::int32_t>(std::clamp(cell, -1.0e9, 1.0e9));
}
// Casting through uint32 keeps a negative X from sign-extending and a negative Y from spilling
// into the X half.
std::uint64_t Pack(std::int32_t x, std::int32_t y) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
         static_cast<std::uint32_t>(y);
}
}  // namespace

SpatialGrid::CellKey SpatialGrid::KeyOf(FVector location) const {
  return Pack(CellOf(location.X, cell_size_), CellOf(location.Y, cell_size_));
}

void SpatialGrid::Insert(AActor* actor, FVector location) {
  std::vector<AActor*>& members = cells_[KeyOf(location)];
  members.push_back(actor);
  // Remove and Query use this stored location, not the root component's.
  actor->location = location;
  actor->grid_slot = static_cast<std::uint32_t>(members.size() - 1);
  ++count_;
}

void SpatialGrid::Remove(AActor* actor) {
  const auto cell = cells_.find(KeyOf(actor->location));
  if (cell == cells_.end()) return;
  auto& members = cell->second;
  // The actor's place is kept with it, so a crowded cell is not searched.
  if (actor->grid_slot >= members.size() || members[actor->grid_slot] != actor) return;
  // The last actor takes the freed place and gets its grid_slot; when the removed actor is itself
  // last, it is written onto itself and popped.
  AActor* last = members.back();
  members[actor->grid_slot] = last;
  last->grid_slot = actor->grid_slot;
  members.pop_back();
  --count_;
  // Empty cells are erased so cells_.size() counts only occupied cells, which Query's choice of
  // scan relies on.
  if (members.empty()) cells_.erase(cell);
}

void SpatialGrid::Move(AActor* actor, FVector location) {
  Remove(actor);
  Insert(actor, location);
}

bool SpatialGrid::Within(const AActor* actor, FVector center, double radius_sq) {
  const double dx = static_cast<double>(actor->location.X) - center.X;
  const double dy = static_cast<double>(actor->location.Y) - center.Y;
  const double dz = static_cast<double>(actor->location.Z) - center.Z;
  return dx * dx + dy * dy + dz * dz <= radius_sq;
}

void SpatialGrid::Query(FVector center, float radius, std::vector<AActor*>& found) const {
  found.clear();
  // The negated test also rejects a NaN radius, giving an empty result.
  if (!(radius >= 0.0f)) return;
  const double radius_sq = static_cast<double>(radius) * radius;
  // With cell size 2000 and radius 3000 around X 0, the bounds are cells -2 to 1; the span is
  // multiplied in double so a wide box cannot overflow.
  const std::int64_t x0 = CellOf(center.X - radius, cell_size_);
  const std::int64_t x1 = CellOf(center.X + radius, cell_size_);
  const std::int64_t y0 = CellOf(center.Y - radius, cell_size_);
  const std::int64_t y1 = CellOf(center.Y + radius, cell_size_);
  const auto span_cells = static_cast<double>(x1 - x0 + 1) * static_cast<double>(y1 - y0 + 1);
  auto scan = [&](const std::vector<AActor*>& members) {
    for (AActor* actor : members) {
      if (Within(actor, center, radius_sq)) found.push_back(actor);
    }
  };
  // When the box spans more cells than are occupied, walking every occupied cell costs less than
  // probing each key.
  if (span_cells > static_cast<double>(cells_.size())) {
    for (const auto& [key, members] : cells_) scan(members);
  } else {
    for (std::int64_t x = x0; x <= x1; ++x) {
      for (std::int64_t y = y0; y <= y1; ++y) {
        const auto cell =
            cells_.find(Pack(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)));
        if (cell != cells_.end()) scan(cell->second);
      }
    }
  }
  // Sorting by index makes the order independent of hash-map iteration and of insertion order.
  std::sort(found.begin(), found.end(),
            [](const AActor* a, const AActor* b) { return a->index < b->index; });
}

void SpatialGrid::Clear() {
  cells_.clear();
  count_ = 0;
}

}  // namespace sim
