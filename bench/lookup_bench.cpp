// The host's lookups by name, alone: what every game call and field read of the plugin pays
// before the game does anything.
#include <benchmark/benchmark.h>

#include "bench/bench_world.h"
#include "src/host/game_members.h"

namespace tw_bench {
namespace {

namespace Game = tarnwick::game;

void BM_HostLookupFunction(benchmark::State& state) {
  // Plugin::kNone leaves the plugin unloaded, so the loop pays only the host's own lookups by
  // name.
  World world(ConfigJson(300), Plugin::kNone, state);
  for (auto _ : state) {
    // DoNotOptimize keeps each returned address in use, so no lookup of the four names is dropped
    // from the loop.
    benchmark::DoNotOptimize(GetAddress(Game::kWeakGet.name));
    benchmark::DoNotOptimize(GetAddress(Game::kIsDead.name));
    benchmark::DoNotOptimize(GetAddress(Game::kMalloc.name));
    benchmark::DoNotOptimize(GetAddress(Game::kFree.name));
  }
  // Each iteration makes four lookups, so the reported rate counts single lookups rather than
  // iterations.
  state.SetItemsProcessed(state.iterations() * 4);
}

void BM_HostLookupField(benchmark::State& state) {
  World world(ConfigJson(300), Plugin::kNone, state);
  // Field lookups need a live object, so one spawned creature serves every iteration.
  APrimalDinoCharacter* dino = world.game().Spawn(WildDino(true));
  for (auto _ : state) {
    benchmark::DoNotOptimize(GetAddress(dino, Game::kTargetingTeam.name));
    benchmark::DoNotOptimize(GetAddress(dino, Game::kClass.name));
    // The baby flag is a bit field, so it goes through GetBitField rather than as an address.
    benchmark::DoNotOptimize(GetBitField(dino, Game::kIsBaby.name));
    benchmark::DoNotOptimize(GetAddress(dino, Game::kRootComponent.name));
  }
  state.SetItemsProcessed(state.iterations() * 4);
}

BENCHMARK(BM_HostLookupFunction)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_HostLookupField)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace tw_bench
