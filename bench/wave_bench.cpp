// The server-start wave: every wild creature of a map begins play within seconds, so their checks
// come due together IntervalToKill seconds later, in one tick. The tick with 50,000 and 100,000
// checks due and IgnoreDinos of 0, 100 and 10,000 entries that match nothing (every creature is
// culled, so each case asks the game for the same work), beside the floor: the same game calls and
// host lookups alone. And one check due among 100,000 waiting.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_world.h"
#include "bench/heap_count.h"
#include "bench/literal_plugin.h"
#include "bench/literal_timer.h"
#include "sim/host/clock.h"
#include "src/host/game_members.h"

namespace tw_bench {
namespace {

namespace Game = tarnwick::game;

// Babies (stopped by nothing before the list), or adults with KillEvenIfAdultDino.
std::string WaveConfig(bool adults, std::int64_t entries) {
  std::string extra = adults ? "\"KillEvenIfAdultDino\": true" : "";
  if (entries > 0) {
    if (!extra.empty()) extra += ", ";
    extra += "\"IgnoreDinos\": " + IgnoreList(static_cast<std::size_t>(entries), "");
  }
  return ConfigJson(1, extra);
}

std::string WaveKey(const char* what, bool adults, std::int64_t n) {
  return Key(std::string(what) + (adults ? "_adult" : "_baby"), n);
}

// Every creature of the iteration was culled once; the next iteration spawns fresh ones.
void ExpectAllCulledAndClear(benchmark::State& state, World& world, std::size_t n) {
  if (world.game().actions().size() != n) Fail(state, "not every creature was culled once");
  world.game().TakeActions();
  world.game().CollectGarbage();
}

void Floor(benchmark::State& state, bool adults) {
  const auto n = static_cast<std::size_t>(state.range(0));
  World world(WaveConfig(adults, 0), Plugin::kNone, state);
  std::vector<TWeakObjectPtr<APrimalDinoCharacter>> weak(n);
  double total = 0;
  std::uint64_t heap = 0;
  for (auto _ : state) {
    const auto dinos = world.Spawn(WildDino(!adults), n);
    for (std::size_t i = 0; i < n; ++i) Game::Call(Game::kWeakAssign, &weak[i], dinos[i]);
    const std::uint64_t heap_before = Heap().allocations;
    const double took = Seconds([&] {
      for (const auto& each : weak) FloorCheckDino(each, adults);
    });
    heap += Heap().allocations - heap_before;
    CountUnits(n);
    state.SetIterationTime(took);
    total += took;
    ExpectAllCulledAndClear(state, world, n);
  }
  const double per_tick = total / static_cast<double>(state.iterations());
  state.counters["ns_per_check"] = per_tick * 1e9 / static_cast<double>(n);
  // The game's own records of what it did allocate too; the floor shows how much.
  state.counters["heap_allocs_per_check"] =
      static_cast<double>(heap) / static_cast<double>(n * state.iterations());
  RecordBaseline(WaveKey("floor", adults, state.range(0)), per_tick);
}

void Wave(benchmark::State& state, bool adults) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::int64_t entries = state.range(1);
  World world(WaveConfig(adults, entries), Plugin::kLoaded, state);
  double total = 0;
  std::uint64_t heap = 0;
  for (auto _ : state) {
    world.BeginPlayAll(world.Spawn(WildDino(!adults), n));
    sim::ClockAdvance(1);
    const std::uint64_t heap_before = Heap().allocations;
    const double took = Seconds([&] { world.Tick(); });
    heap += Heap().allocations - heap_before;
    CountUnits(n);
    state.SetIterationTime(took);
    total += took;
    ExpectAllCulledAndClear(state, world, n);
  }
  const double per_tick = total / static_cast<double>(state.iterations());
  state.counters["ns_per_check"] = per_tick * 1e9 / static_cast<double>(n);
  // The game's own records of what it did allocate too; the floor shows how much.
  state.counters["heap_allocs_per_check"] =
      static_cast<double>(heap) / static_cast<double>(n * state.iterations());
  const std::string no_list = WaveKey("wave", adults, state.range(0));
  if (entries == 0) RecordBaseline(no_list, per_tick);
  // Ours over the baseline: the list's cost, and the plugin's cost over the game's.
  if (const double base = BaselineOf(no_list); base > 0) {
    state.counters["x_of_no_list"] = per_tick / base;
  }
  if (const double floor = BaselineOf(WaveKey("floor", adults, state.range(0))); floor > 0) {
    state.counters["x_of_floor"] = per_tick / floor;
  }
}

void BM_WaveFloorBaby(benchmark::State& state) { Floor(state, false); }
void BM_WaveBaby(benchmark::State& state) { Wave(state, false); }
void BM_WaveFloorAdult(benchmark::State& state) { Floor(state, true); }
void BM_WaveAdult(benchmark::State& state) { Wave(state, true); }

// ---- One check due among N waiting: the due baby is culled; the waiting ones are due in a day.

void OneDue(benchmark::State& state, bool literal) {
  const auto n = static_cast<std::size_t>(state.range(0));
  World world(ConfigJson(100000), literal ? Plugin::kNone : Plugin::kLoaded, state);
  const auto waiting = world.Spawn(WildDino(true), n);
  LiteralTimer timer;
  if (literal) {
    for (APrimalDinoCharacter* dino : waiting) {
      TWeakObjectPtr<APrimalDinoCharacter> weak;
      Game::Call(Game::kWeakAssign, &weak, dino);
      timer.Schedule(&LiteralCheckDino, 100000, weak);
    }
  } else {
    world.BeginPlayAll(waiting);
    world.Rewrite(ConfigJson(0));  // the next creature's check is due at the next tick
  }
  double total = 0;
  for (auto _ : state) {
    APrimalDinoCharacter* due = world.game().Spawn(WildDino(true));
    if (literal) {
      TWeakObjectPtr<APrimalDinoCharacter> weak;
      Game::Call(Game::kWeakAssign, &weak, due);
      timer.Schedule(&LiteralCheckDino, 0, weak);
    } else {
      world.game().BeginPlay(due);
      world.game().TakeActions();
    }
    const double took = Seconds([&] {
      if (literal) {
        timer.Update();
      } else {
        world.Tick();
      }
    });
    CountUnits(1);
    state.SetIterationTime(took);
    total += took;
    ExpectAllCulledAndClear(state, world, 1);
  }
  const double per_tick = total / static_cast<double>(state.iterations());
  if (literal) {
    RecordBaseline(Key("one_due", state.range(0)), per_tick);
  } else {
    CompareWithBaseline(state, Key("one_due", state.range(0)), per_tick, "literal");
  }
}

void BM_OneDueLiteral(benchmark::State& state) { OneDue(state, true); }
void BM_OneDue(benchmark::State& state) { OneDue(state, false); }

// Baselines (the floor, the tick without a list) are registered first, so they run first.
BENCHMARK(BM_WaveFloorBaby)
    ->Arg(50000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaveBaby)
    ->ArgsProduct({{50000, 100000}, {0, 100, 10000}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaveFloorAdult)
    ->Arg(50000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaveAdult)
    ->ArgsProduct({{50000, 100000}, {0, 100, 10000}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneDueLiteral)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneDue)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tw_bench
