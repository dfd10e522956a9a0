// The detour on "APrimalDinoCharacter.DoMate": refuses a mating of an egg-layer while enough
// dropped eggs that would hatch lie nearby (settings in the config group "DroppedEggs").
#ifndef TARNWICK_SRC_BREEDING_MATING_GATE_H_
#define TARNWICK_SRC_BREEDING_MATING_GATE_H_

#include "src/host/game_types.h"

// Filled by the host when the detour is installed; runs the game's own DoMate.
extern void (*DoMateTrampoline)(APrimalDinoCharacter*, APrimalDinoCharacter*);

// Calls the game's DoMate with the same arguments as its last action, or not at all when the
// mating is refused. A failure inside the gate is logged and the mating proceeds; nothing leaves
// the detour.
void HookDoMate(APrimalDinoCharacter* dino, APrimalDinoCharacter* mate);

namespace tarnwick {

// The group of the game's actor octree that holds the dropped items: the only group the gate's
// search asks for.
inline constexpr auto kDroppedItemGroup = static_cast<EServerOctreeGroup::Type>(9);

// The gate's decision alone: true when the mating must be refused. Throws what the game or a
// setting read throws; the query result is returned to the game on every path.
bool ShouldRefuseMating(APrimalDinoCharacter* dino);

}  // namespace tarnwick

#endif  // TARNWICK_SRC_BREEDING_MATING_GATE_H_
