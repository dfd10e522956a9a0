// The detour on "APrimalDinoCharacter.BeginPlay": every creature that begins play gets one cull
// check, IntervalToKill seconds later.
#ifndef TARNWICK_SRC_CULLING_BEGIN_PLAY_HOOK_H_
#define TARNWICK_SRC_CULLING_BEGIN_PLAY_HOOK_H_

#include "src/host/game_types.h"

// Filled by the host when the detour is installed; runs the game's own BeginPlay.
extern void (*BeginPlayTrampoline)(APrimalDinoCharacter*);

// Runs the game's BeginPlay first, always; then, for a non-null creature, schedules CheckDino
// with a weak reference to it. A failure after the game's BeginPlay is logged and the creature
// gets no check; nothing leaves the detour.
void HookBeginPlay(APrimalDinoCharacter* dino);

#endif  // TARNWICK_SRC_CULLING_BEGIN_PLAY_HOOK_H_
