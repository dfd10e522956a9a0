// The reload of a large configuration, and the memory a waiting check holds.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "bench/bench_world.h"
#include "bench/heap_count.h"
#include "bench/literal_plugin.h"
#include "bench/literal_timer.h"
#include "src/core/config.h"
#include "src/core/settings.h"
#include "src/host/game_members.h"

namespace tw_bench {
namespace {

namespace Game = tarnwick::game;

// 9999 paths that match nothing, then the Dodo blueprint, so the list holds 10,000 entries and its
// one match comes last.
std::string LargeConfig() {
  return ConfigJson(300, "\"IgnoreDinos\": " + IgnoreList(9999, kDodoBlueprint));
}

// The baseline: reading the file and parsing it, nothing else.
void BM_ReloadParseOnly(benchmark::State& state) {
  World world(LargeConfig(), Plugin::kNone, state);
  // The same file the World wrote: the host's current folder plus the plugin's config path.
  const std::string path = world.host().current_dir() + std::string(tarnwick::kConfigPath);
  const double total = Seconds([&] {
    for (auto _ : state) {
      std::ifstream file(path);
      nlohmann::json document;
      file >> document;
      benchmark::DoNotOptimize(document);
    }
  });
  // Recorded under plain "reload"; BM_Reload10kIgnoreDinos is registered after this benchmark, so
  // it finds the figure in the same run.
  RecordBaseline("reload", total / static_cast<double>(state.iterations()));
}

void BM_Reload10kIgnoreDinos(benchmark::State& state) {
  World world(LargeConfig(), Plugin::kLoaded, state);
  AShooterPlayerController* admin = world.game().AddPlayer("admin", true);
  const double total = Seconds([&] {
    for (auto _ : state) {
      world.host().commands().Console(admin, "tw.reload");
      // Exactly one chat reply is expected per reload; TakeChat also empties the chat, so the next
      // iteration counts from zero.
      if (world.game().TakeChat().size() != 1) Fail(state, "no reply");
    }
  });
  CompareWithBaseline(state, "reload", total / static_cast<double>(state.iterations()),
                      "read and parse alone");
}

// The first ignore test after a reload indexes the list: its one-off cost with 10,000 entries
// (the document is put in force untimed; the timed test builds the index and looks the path up).
void BM_FirstIgnoreTestAfterReload10k(benchmark::State& state) {
  World world(LargeConfig(), Plugin::kNone, state);
  // A copy of the document in force, put back each iteration so that every timed test is the first
  // one after a reload.
  const nlohmann::json document = tarnwick::config;
  for (auto _ : state) {
    // Outside Seconds and, with UseManualTime, outside the reported time: only the index build and
    // lookup in `took` count.
    tarnwick::ReplaceConfig(document);
    const double took = Seconds([&] {
      if (!tarnwick::StringListContains(tarnwick::settings::kIgnoreDinos, kDodoBlueprint))
        Fail(state, "no match");
    });
    CountUnits(1);
    state.SetIterationTime(took);
  }
}

// Heap and game-allocator bytes held per waiting check, for the plugin and for the literal timer.
void BytesPerCheck(benchmark::State& state, bool literal) {
  const auto n = static_cast<std::size_t>(state.range(0));
  // A long interval keeps every scheduled check waiting while its memory is measured.
  World world(ConfigJson(100000), literal ? Plugin::kNone : Plugin::kLoaded, state);
  const auto dinos = world.Spawn(WildDino(false), n);
  LiteralTimer timer;
  for (auto _ : state) {
    const HeapSnapshot heap = Heap();
    const std::size_t game_bytes = world.game().allocator().LiveBytes();
    if (literal) {
      for (APrimalDinoCharacter* dino : dinos) {
        TWeakObjectPtr<APrimalDinoCharacter> weak;
        Game::Call(Game::kWeakAssign, &weak, dino);
        // The literal path schedules one check per creature with a weak reference, its interval
        // read from the config with a default of 300.
        timer.Schedule(&LiteralCheckDino, tarnwick::config.value("IntervalToKill", 300), weak);
      }
    } else {
      // The plugin path lets the BeginPlay hook schedule the checks.
      world.BeginPlayAll(dinos);
    }
    const HeapSnapshot after = Heap();
    // The growth divided by n: 100,000 checks adding 4,800,000 bytes give 48 bytes per check.
    state.counters["heap_bytes_per_check"] =
        static_cast<double>(after.live_bytes - heap.live_bytes) / static_cast<double>(n);
    state.counters["heap_allocs_per_check"] =
        static_cast<double>(after.allocations - heap.allocations) / static_cast<double>(n);
    state.counters["game_bytes_per_check"] =
        static_cast<double>(world.game().allocator().LiveBytes() - game_bytes) /
        static_cast<double>(n);
  }
}

void BM_BytesPerWaitingCheckLiteral(benchmark::State& state) { BytesPerCheck(state, true); }
void BM_BytesPerWaitingCheck(benchmark::State& state) { BytesPerCheck(state, false); }

BENCHMARK(BM_ReloadParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reload10kIgnoreDinos)->Unit(benchmark::kMillisecond);
// Manual time, so the ReplaceConfig in each iteration is left out of the figure.
BENCHMARK(BM_FirstIgnoreTestAfterReload10k)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BytesPerWaitingCheckLiteral)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// A single iteration, so each creature's check is scheduled once and the per-check figures divide
// by n exactly.
BENCHMARK(BM_BytesPerWaitingCheck)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tw_bench
