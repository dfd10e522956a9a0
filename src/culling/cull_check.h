// The delayed cull check of one creature and its helpers.
#ifndef TARNWICK_SRC_CULLING_CULL_CHECK_H_
#define TARNWICK_SRC_CULLING_CULL_CHECK_H_

#include <cstdint>

#include "src/host/fstring.h"
#include "src/host/game_types.h"

namespace tarnwick {
// Only creatures that still carry this targeting team are culled.
inline constexpr std::int32_t kCullTeam = 2000000000;
}  // namespace tarnwick

// Kills or removes the creature if it still exists, is alive, is a baby (or any age with
// KillEvenIfAdultDino), has team kCullTeam and its blueprint path is not in IgnoreDinos. The tests
// run in that order and the first that fails ends the check; settings are read only as far as the
// check gets. Throws what the game or a setting read throws, before acting on the creature.
void CheckDino(TWeakObjectPtr<APrimalDinoCharacter> weak_dino);

// "Blueprint'" + the class path without its last two characters + "'"; the empty string for a
// creature without a class. REQUIRES: dino is not null.
FString BuildBlueprintPath(APrimalDinoCharacter* dino);

// True when IgnoreDinos lists the path exactly (UTF-8, whole text, case-sensitive).
bool IsIgnoredDino(const FString& blueprint_path);

#endif  // TARNWICK_SRC_CULLING_CULL_CHECK_H_
