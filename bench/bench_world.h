// What every benchmark stands on: a fresh simulated host and game in a server folder of its own,
// a config.json, and optionally the real plugin library loaded through the simulated loader.
// Also the same-run baselines (a benchmark records its figure, a later one prints its ratio to
// it) and a manual stopwatch.
#ifndef TARNWICK_BENCH_BENCH_WORLD_H_
#define TARNWICK_BENCH_BENCH_WORLD_H_

#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include "sim/game/game.h"
#include "sim/host/host.h"
#include "sim/host/plugin_loader.h"

namespace tw_bench {

inline constexpr std::int64_t kStartTime = 1'800'000'000;
inline const std::u16string kDodoClass =
    u"/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP_C";
// The blueprint path the plugin builds for kDodoClass.
inline const std::string kDodoBlueprint =
    "Blueprint'/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP'";

enum class Plugin { kNone, kLoaded };

class World {
 public:
  // With Plugin::kLoaded the real plugin library is loaded (it reads `config_json` at attach);
  // the bench binary's static copy of the plugin code reads the same file in every case.
  World(const std::string& config_json, Plugin plugin, benchmark::State& state);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  sim::Game& game() { return sim::Game::Get(); }
  sim::Host& host() { return sim::Host::Get(); }
  // One host timer period.
  void Tick() { host().commands().Tick(); }
  std::vector<APrimalDinoCharacter*> Spawn(const sim::CreatureSpec& spec, std::size_t count);
  // Writes `config_json` in place of the file; the bench binary's static copy of the plugin code
  // reads it, and so does the plugin library, if loaded, through "tw.reload" on the console.
  void Rewrite(const std::string& config_json);
  // Lets the game call BeginPlay on each creature, and drops the game's record of it.
  void BeginPlayAll(const std::vector<APrimalDinoCharacter*>& dinos);

 private:
  std::filesystem::path ConfigFile() const;

  benchmark::State& state_;
  std::filesystem::path dir_;
  sim::PluginLoader loader_;
};

// A wild creature of the cull team with the Dodo class.
sim::CreatureSpec WildDino(bool baby);

// {"IntervalToKill": interval} plus `extra` members (text such as "\"KillEvenIfAdultDino\":
// false").
std::string ConfigJson(std::int32_t interval, const std::string& extra = "");
// A JSON array of `count` blueprint paths that match no creature, then `last` if not empty.
std::string IgnoreList(std::size_t count, const std::string& last);

// CPU seconds of the calling thread: this machine is shared, and wall time would count the
// time other processes hold the core.
inline double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace tw_bench

// The one function in which scripts/bench_instructions.sh has callgrind count instructions: every
// timed region of the suite runs inside it. Not inlined, with a plain name to toggle on.
extern "C" void tw_bench_measured(void (*work)(void*), void* context);

namespace tw_bench {

// CPU seconds of this thread that `work` takes; `work` runs inside tw_bench_measured.
template <class Work>
double Seconds(Work&& work) {
  auto run = [](void* context) { (*static_cast<std::remove_reference_t<Work>*>(context))(); };
  const double start = ThreadSeconds();
  tw_bench_measured(run, &work);
  return ThreadSeconds() - start;
}

// CPU seconds of this thread that `work` takes, outside tw_bench_measured: for side figures (the
// lookups alone) that the instruction count of the case must not include.
template <class Work>
double SideSeconds(Work&& work) {
  const double start = ThreadSeconds();
  work();
  return ThreadSeconds() - start;
}

// Adds `units` (checks, ticks, calls) to the units the timed regions measured; with TW_BENCH_UNITS
// set, the runner prints their total at exit ("measured units: N"), which the instruction count
// divides by.
void CountUnits(std::uint64_t units);
std::uint64_t CountedUnits();

// Stops the benchmark with `why` and makes the run's exit status a failure, so that the smoke run
// under ctest catches a benchmark whose world went wrong.
void Fail(benchmark::State& state, const std::string& why);
bool AnyFailed();

// Same-run baselines, keyed by a name and the benchmark's argument.
void RecordBaseline(const std::string& key, double seconds_per_unit);
// The figure recorded under `key`, or 0 when none was.
double BaselineOf(const std::string& key);
// Adds "baseline_us" and "x_faster" (the baseline's time over ours) when the baseline ran
// earlier in this run, and says so in the label either way.
void CompareWithBaseline(benchmark::State& state, const std::string& key, double seconds_per_unit,
                         const std::string& what);
std::string Key(const std::string& name, std::int64_t arg);

}  // namespace tw_bench

#endif  // TARNWICK_BENCH_BENCH_WORLD_H_
