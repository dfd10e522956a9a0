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
  // Lets the game call BeginPlay on each creature, and drops the game's record of it.
  void BeginPlayAll(const std::vector<APrimalDinoCharacter*>& dinos);

 private:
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

// CPU seconds of this thread that `work` takes.
template <class Work>
double Seconds(Work&& work) {
  const double start = ThreadSeconds();
  work();
  return ThreadSeconds() - start;
}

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
