// The detours: BeginPlay per creature against the game's own BeginPlay, and the mating gate with
// M actors in range, switched off, and against the bare game call and the literal gate.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/bench_world.h"
#include "bench/heap_count.h"
#include "bench/literal_plugin.h"
#include "src/host/game_members.h"

namespace tw_bench {
namespace {

namespace Game = tarnwick::game;

// Creatures per timed batch; the counted units and the per-creature figures divide by it.
constexpr std::size_t kBatch = 1000;

// ---- BeginPlay: a batch of creatures begins play; the checks it schedules are drained untimed.

void BeginPlayBatches(benchmark::State& state, World& world, bool hooked) {
  // Spawned once: the same creatures begin play again in every iteration.
  const auto dinos = world.Spawn(WildDino(false), kBatch);
  double total = 0;
  for (auto _ : state) {
    // Only the BeginPlay loop is timed; draining actions and the Tick that runs the checks fall
    // outside `took`.
    const double took = Seconds([&] {
      for (APrimalDinoCharacter* dino : dinos) world.game().BeginPlay(dino);
    });
    CountUnits(kBatch);
    state.SetIterationTime(took);
    total += took;
    world.game().TakeActions();
    if (hooked) world.Tick();  // IntervalToKill 0: every check runs now (adults: left alone)
  }
  // For example, 50 iterations taking 0.1 s in all give 0.1 / 50,000 = 2e-6 s, that is 2000 ns per
  // creature.
  const double per_creature = total / static_cast<double>(state.iterations() * kBatch);
  state.counters["ns_per_creature"] = per_creature * 1e9;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kBatch));
  if (!hooked) {
    RecordBaseline("beginplay", per_creature);
    return;
  }
  // The hook's own host lookup: the weak reference's assignment.
  double lookup = 1e9;
  // The best of five rounds of 1000 lookups, per lookup, so a round slowed by other work on the
  // core does not count.
  for (int round = 0; round < 5; ++round) {
    lookup = std::min(lookup, SideSeconds([&] {
                                for (std::size_t i = 0; i < kBatch; ++i) {
                                  // SideSeconds, so these lookups stay out of the instruction
                                  // count of the case.
                                  benchmark::DoNotOptimize(GetAddress(Game::kWeakAssign.name));
                                }
                              }) / kBatch);
  }
  state.counters["host_lookup_ns"] = lookup * 1e9;
  CompareWithBaseline(state, "beginplay", per_creature, "bare game BeginPlay");
  if (state.counters.count("baseline_us")) {
    // baseline_us is in microseconds, so it is turned back into seconds: 3e-6 s per creature less
    // a 2 us baseline leaves 1000 ns, and less a 200 ns lookup, 800 ns.
    const double beyond = per_creature - state.counters["baseline_us"] / 1e6;
    state.counters["beyond_game_ns"] = beyond * 1e9;
    state.counters["beyond_game_and_lookups_ns"] = (beyond - lookup) * 1e9;
  }
}

void BM_BeginPlayBare(benchmark::State& state) {
  // IntervalToKill 0, as in the hooked case, so both worlds read the same config.
  World world(ConfigJson(0), Plugin::kNone, state);
  BeginPlayBatches(state, world, false);
}

void BM_BeginPlayHooked(benchmark::State& state) {
  World world(ConfigJson(0), Plugin::kLoaded, state);
  BeginPlayBatches(state, world, true);
}

// ---- The mating gate: one egg-layer among M dropped eggs that hatch nothing, so every element
// is examined to the last test and none counts.

enum class Gate { kBare, kOn, kOff, kLiteral };

std::string GateConfig(bool on) {
  // The maximum is never reached, so every egg is examined; a range of 1000 covers the 20 by 20
  // grid of eggs.
  return ConfigJson(
      300, std::string("\"DroppedEggs\": {\"LimitDroppedEggCount\": ") + (on ? "true" : "false") +
               ", \"MaxDroppedEggsNearby\": 1000000000, \"CheckForEggsRange\": 1000}");
}

void Mating(benchmark::State& state, Gate gate) {
  const auto m = static_cast<std::size_t>(state.range(0));
  // Only kOff writes the limit as false; the plugin is loaded only for kOn and kOff.
  World world(GateConfig(gate != Gate::kOff),
              gate == Gate::kOn || gate == Gate::kOff ? Plugin::kLoaded : Plugin::kNone, state);
  sim::CreatureSpec parent = WildDino(false);
  parent.name = "parent";
  parent.lays_eggs = true;
  APrimalDinoCharacter* dino = world.game().Spawn(parent);
  for (std::size_t i = 0; i < m; ++i) {
    sim::DroppedItemSpec egg;
    egg.name = "egg";
    // Eggs on a 20 by 20 grid one unit apart: i = 45 gives (5, 2, 0); past 400 eggs the positions
    // repeat.
    egg.location = {static_cast<float>(i % 20), static_cast<float>(i / 20 % 20), 0.0f};
    world.game().Drop(egg);
  }
  // Drains the setup's records before the heap and allocator counts are taken, so only the mating
  // calls are counted.
  world.game().TakeActions();
  const HeapSnapshot heap_before = Heap();
  const std::uint64_t game_before = world.game().allocator().TotalAllocations();
  const double total = Seconds([&] {
    for (auto _ : state) {
      // The literal gate runs beside the bare game call, so its figure is gate plus DoMate, like
      // the hooked case.
      if (gate == Gate::kLiteral) benchmark::DoNotOptimize(LiteralShouldRefuseMating(dino));
      world.game().Mate(dino, nullptr);
      world.game().TakeActions();
    }
  });
  CountUnits(state.iterations());
  const auto calls = static_cast<double>(state.iterations());
  const double per_call = total / calls;
  // kBare is the baseline for kOff, and kLiteral, keyed by M, is the baseline for kOn; each
  // baseline is registered before the case that compares with it.
  switch (gate) {
    case Gate::kBare:
      RecordBaseline("mate_bare", per_call);
      break;
    case Gate::kOff:
      CompareWithBaseline(state, "mate_bare", per_call, "bare game DoMate");
      break;
    case Gate::kLiteral:
      RecordBaseline(Key("gate", state.range(0)), per_call);
      break;
    case Gate::kOn:
      CompareWithBaseline(state, Key("gate", state.range(0)), per_call, "literal gate");
      // Per examined element, the M eggs plus the parent: 10 us per call at M = 10000 comes to
      // about 1 ns.
      state.counters["ns_per_element"] = per_call * 1e9 / static_cast<double>(m + 1);
      break;
  }
  state.counters["heap_allocs_per_call"] =
      static_cast<double>(Heap().allocations - heap_before.allocations) / calls;
  state.counters["game_allocs_per_call"] =
      static_cast<double>(world.game().allocator().TotalAllocations() - game_before) / calls;
  state.counters["elements"] = static_cast<double>(m + 1);
  // The loop drains actions after each mating, so anything left here is a failure.
  if (world.game().actions().size() != 0) Fail(state, "records left");
}

void BM_MatingBare(benchmark::State& state) { Mating(state, Gate::kBare); }
void BM_MatingGateLiteral(benchmark::State& state) { Mating(state, Gate::kLiteral); }
void BM_MatingGate(benchmark::State& state) { Mating(state, Gate::kOn); }
void BM_MatingGateOff(benchmark::State& state) { Mating(state, Gate::kOff); }

BENCHMARK(BM_BeginPlayBare)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BeginPlayHooked)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MatingBare)->Arg(10)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_MatingGateOff)->Arg(10)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_MatingGateLiteral)
    ->RangeMultiplier(10)
    ->Range(10, 10000)
    ->Unit(benchmark::kMicrosecond);
// Multiplier 10 over 10 to 10000 gives 10, 100, 1000 and 10000, the same arguments as the literal
// gate, so each "gate" key has its baseline.
BENCHMARK(BM_MatingGate)->RangeMultiplier(10)->Range(10, 10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tw_bench
