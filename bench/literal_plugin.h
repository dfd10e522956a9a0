// Reference versions of the plugin's per-creature work, written the straightforward way: every
// list or group setting is copied out of the configuration document at each read. They reach the
// game exactly as the plugin does (by name, through the host), so that only the plugin's own
// choices differ. They read the configuration of the bench binary's static copy of the plugin
// code (tarnwick::config), which the benchmarks load from the same file as the plugin library.
//
// On every document the plugin reads without error they decide as the plugin does, test by test
// and in its order (tests/literal_plugin_test.cpp shows it case by case). What is not a rule of
// the check they take from the plugin rather than repeat: the cull team, the dropped items' octree
// group, the blueprint path and its UTF-8 form.
#ifndef TARNWICK_BENCH_LITERAL_PLUGIN_H_
#define TARNWICK_BENCH_LITERAL_PLUGIN_H_

#include "src/host/game_types.h"

namespace tw_bench {

// The cull check: weak reference, alive, baby (unless KillEvenIfAdultDino), team, blueprint path,
// IgnoreDinos read as a copied list of strings, then Suicide or Destroy.
void LiteralCheckDino(TWeakObjectPtr<APrimalDinoCharacter> weak_dino);

// The floor of a cull check that acts: only the game calls and host lookups the check must make,
// in its order (weak reference, alive, baby unless `any_age`, team, class, class path, the
// blueprint path's storage from the game's allocator, Destroy), with no setting read, no text built
// and no list consulted. No plugin can check a creature for less.
void FloorCheckDino(TWeakObjectPtr<APrimalDinoCharacter> weak_dino, bool any_age);

// The mating gate's decision, with the "DroppedEggs" group copied for each of its keys. A creature
// without a root component mates, as with the plugin.
bool LiteralShouldRefuseMating(APrimalDinoCharacter* dino);

}  // namespace tw_bench

#endif  // TARNWICK_BENCH_LITERAL_PLUGIN_H_
