// The timer's tick: the scheduler alone with trivial tasks, the worst tick with real cull checks
// (every check due at once, as IntervalToKill seconds after a server start), and the idle tick.
// Each against the literal reference scheduler, measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/bench_world.h"
#include "bench/literal_plugin.h"
#include "bench/literal_timer.h"
#include "sim/host/clock.h"
#include "src/core/config.h"
#include "src/host/game_members.h"
#include "src/timer/timer.h"

namespace tw_bench {
namespace {

namespace Game = tarnwick::game;

void Bump(std::int64_t* counter) { ++*counter; }

// ---- The scheduler alone: N trivial tasks due at once.

template <class Timer>
void RunTrivialTicks(benchmark::State& state, Timer& timer, const std::string& key, bool literal) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::int64_t ran = 0;
  double total = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < n; ++i) timer.Schedule(&Bump, 0, &ran);
    const double took = Seconds([&] { timer.Update(); });
    CountUnits(n);
    state.SetIterationTime(took);
    total += took;
  }
  if (ran != static_cast<std::int64_t>(n * state.iterations())) Fail(state, "tasks lost");
  const double per_tick = total / static_cast<double>(state.iterations());
  if (literal) {
    RecordBaseline(key, per_tick);
  } else {
    CompareWithBaseline(state, key, per_tick, "literal");
  }
  state.counters["ns_per_task"] = per_tick * 1e9 / static_cast<double>(n);
}

void BM_SchedulerLiteral(benchmark::State& state) {
  World world(ConfigJson(1), Plugin::kNone, state);
  LiteralTimer timer;
  RunTrivialTicks(state, timer, Key("scheduler", state.range(0)), true);
}

void BM_Scheduler(benchmark::State& state) {
  World world(ConfigJson(1), Plugin::kNone, state);
  Helper::Timer timer;
  RunTrivialTicks(state, timer, Key("scheduler", state.range(0)), false);
}

// ---- The worst tick: N real cull checks due at once, through the real plugin library.

struct TickCase {
  bool baby;  // babies go on to the blueprint path and the ignore list
  const char* name;
};

std::string TickConfig(bool baby) {
  // Babies are spared by the last of 100 entries, so the same creatures serve every iteration.
  return ConfigJson(1, baby ? "\"IgnoreDinos\": " + IgnoreList(99, kDodoBlueprint) : "");
}

// Seconds the host lookups of one adult's check take, over all creatures: the same three lookups
// in the same order over the same objects, without the rest of the check.
double AdultLookupSeconds(const std::vector<APrimalDinoCharacter*>& dinos) {
  double best = 1e9;
  for (int round = 0; round < 5; ++round) {
    best = std::min(best, SideSeconds([&] {
                      for (APrimalDinoCharacter* dino : dinos) {
                        benchmark::DoNotOptimize(GetAddress(Game::kWeakGet.name));
                        benchmark::DoNotOptimize(GetAddress(Game::kIsDead.name));
                        benchmark::DoNotOptimize(GetBitField(dino, Game::kIsBaby.name));
                      }
                    }));
  }
  return best;
}

void WorstTick(benchmark::State& state, bool baby) {
  const auto n = static_cast<std::size_t>(state.range(0));
  World world(TickConfig(baby), Plugin::kLoaded, state);
  const auto dinos = world.Spawn(WildDino(baby), n);
  double total = 0;
  std::uint64_t lookups = 0;
  for (auto _ : state) {
    world.BeginPlayAll(dinos);
    sim::ClockAdvance(1);
    const std::uint64_t before = world.game().members().lookups();
    const double took = Seconds([&] { world.Tick(); });
    CountUnits(n);
    lookups += world.game().members().lookups() - before;
    state.SetIterationTime(took);
    total += took;
    if (!world.game().actions().empty()) Fail(state, "a creature was culled");
  }
  const double per_tick = total / static_cast<double>(state.iterations());
  const double per_check = per_tick / static_cast<double>(n);
  state.counters["ns_per_check"] = per_check * 1e9;
  state.counters["lookups_per_check"] =
      static_cast<double>(lookups) / static_cast<double>(n * state.iterations());
  if (!baby) state.counters["lookup_share_pct"] = 100.0 * AdultLookupSeconds(dinos) / per_tick;
  CompareWithBaseline(state, Key(baby ? "tick_baby" : "tick_adult", state.range(0)), per_tick,
                      "literal");
}

void LiteralWorstTick(benchmark::State& state, bool baby) {
  const auto n = static_cast<std::size_t>(state.range(0));
  World world(TickConfig(baby), Plugin::kNone, state);
  const auto dinos = world.Spawn(WildDino(baby), n);
  LiteralTimer timer;
  double total = 0;
  for (auto _ : state) {
    for (APrimalDinoCharacter* dino : dinos) {
      TWeakObjectPtr<APrimalDinoCharacter> weak;
      Game::Call(Game::kWeakAssign, &weak, dino);
      timer.Schedule(&LiteralCheckDino, tarnwick::config.value("IntervalToKill", 300), weak);
    }
    sim::ClockAdvance(1);
    const double took = Seconds([&] { timer.Update(); });
    state.SetIterationTime(took);
    total += took;
    if (!world.game().actions().empty()) Fail(state, "a creature was culled");
  }
  const double per_tick = total / static_cast<double>(state.iterations());
  state.counters["ns_per_check"] = per_tick * 1e9 / static_cast<double>(n);
  RecordBaseline(Key(baby ? "tick_baby" : "tick_adult", state.range(0)), per_tick);
}

void BM_WorstTickAdultLiteral(benchmark::State& state) { LiteralWorstTick(state, false); }
void BM_WorstTickAdult(benchmark::State& state) { WorstTick(state, false); }
void BM_WorstTickBabyLiteral(benchmark::State& state) { LiteralWorstTick(state, true); }
void BM_WorstTickBaby(benchmark::State& state) { WorstTick(state, true); }

// ---- The idle tick: N checks waiting, none due.

void BM_IdleTickLiteral(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  World world(ConfigJson(100000), Plugin::kNone, state);
  const auto dinos = world.Spawn(WildDino(false), n);
  LiteralTimer timer;
  for (APrimalDinoCharacter* dino : dinos) {
    TWeakObjectPtr<APrimalDinoCharacter> weak;
    Game::Call(Game::kWeakAssign, &weak, dino);
    timer.Schedule(&LiteralCheckDino, 100000, weak);
  }
  const double per_tick = Seconds([&] {
                            for (auto _ : state) timer.Update();
                          }) /
                          static_cast<double>(state.iterations());
  RecordBaseline(Key("idle", state.range(0)), per_tick);
}

void BM_IdleTick(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  World world(ConfigJson(100000), Plugin::kLoaded, state);
  world.BeginPlayAll(world.Spawn(WildDino(false), n));
  const double per_tick = Seconds([&] {
                            for (auto _ : state) world.Tick();
                          }) /
                          static_cast<double>(state.iterations());
  CountUnits(state.iterations());
  CompareWithBaseline(state, Key("idle", state.range(0)), per_tick, "literal");
  RecordBaseline(Key("idle_ours", state.range(0)), per_tick);
  if (state.range(0) == 100000) {
    // The flatness goal: this tick against the same tick with 100 checks waiting.
    const auto smallest = tw_bench::BaselineOf(Key("idle_ours", 100));
    if (smallest > 0) state.counters["x_of_N100"] = per_tick / smallest;
  }
}

// Baselines are registered first, so they run first and their figures are there to compare.
BENCHMARK(BM_SchedulerLiteral)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scheduler)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorstTickAdultLiteral)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorstTickAdult)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorstTickBabyLiteral)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorstTickBaby)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleTickLiteral)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdleTick)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace tw_bench
