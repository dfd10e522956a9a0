/*
 * Builds and tears down the world each benchmark runs in. Each World gets a temporary server
 * folder with a random name and writes config.json into it. It resets the simulated host and game
 * to that folder, sets the clock, reads the config, and can also load the plugin library. The
 * destructor unloads the plugin, turns any misuse or leftovers into a failure, resets again and
 * deletes the folder. Beside it sits process-wide state: the failure flag and the counted units,
 * which the runner reads at exit, and a map of same-run baselines that one benchmark records and a
 * later one compares against.
 */
#include "bench/bench_world.h"

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <random>

#include "sim/host/clock.h"
#include "src/core/config.h"

namespace tw_bench {

namespace {
// A function-local static, so the map is built on first use whatever the order in which static
// objects of the bench files are initialised.
std::map<std::string, double>& Baselines() {
  static std::map<std::string, double> baselines;
  return baselines;
}
// Set by Fail and never cleared, so one failing benchmark makes the whole run exit with status 1.
bool failed = false;
}  // namespace

void Fail(benchmark::State& state, const std::string& why) {
  failed = true;
  state.SkipWithError(why.c_str());
}

bool AnyFailed() { return failed; }

namespace {
std::uint64_t counted_units = 0;
}  // namespace

void CountUnits(std::uint64_t units) { counted_units += units; }
std::uint64_t CountedUnits() { return counted_units; }

World::World(const std::string& config_json, Plugin plugin, benchmark::State& state)
    : state_(state) {
  std::random_device entropy;
  // Two random_device draws go into the folder name, which makes a clash with another run's folder
  // unlikely.
  dir_ = std::filesystem::temp_directory_path() /
         ("tarnwick-bench-" + std::to_string(entropy()) + std::to_string(entropy()));
  // Creates the nested ArkApi/Plugins/Tarnwick folders first; the ofstream below cannot open a
  // file in a folder that does not exist.
  std::filesystem::create_directories(ConfigFile().parent_path());
  std::ofstream(ConfigFile(), std::ios::binary) << config_json;
  // The host is reset to this folder before ReadConfig and the plugin load, so both find the file
  // just written.
  host().Reset(dir_.string());
  game().Reset();
  sim::ClockSet(kStartTime);
  tarnwick::ReadConfig();
  if (plugin == Plugin::kLoaded) {
    std::string error;
    // TW_BENCH_PLUGIN names another build's plugin library, e.g. of a copied build folder.
    const char* other = std::getenv("TW_BENCH_PLUGIN");
    // A failed load does not throw: it marks the benchmark failed, and the World goes on without
    // the plugin.
    if (!loader_.Load(other ? other : TW_PLUGIN_PATH, &error)) Fail(state_, "load: " + error);
  }
}

World::~World() {
  // Unloading comes first, so the leftovers check below sees the state after the plugin is gone.
  if (loader_.loaded()) loader_.Unload();
  if (!game().allocator().Misuse().empty() || !game().members().Misuse().empty() ||
      !loader_.leftovers().empty()) {
    Fail(state_, "the simulation saw misuse or leftovers");
  }
  host().Reset(dir_.string());
  game().Reset();
  // Puts a null document in force for the binary's static copy, so the next World starts only from
  // its own file.
  tarnwick::ReplaceConfig(nullptr);
  // The error_code form of remove_all, so a folder that cannot be deleted does not throw from the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::filesystem::path World::ConfigFile() const {
  return dir_ / "ArkApi" / "Plugins" / "Tarnwick" / "config.json";
}

void World::Rewrite(const std::string& config_json) {
  std::ofstream(ConfigFile(), std::ios::binary | std::ios::trunc) << config_json;
  tarnwick::ReadConfig();
  if (!loader_.loaded()) return;
  // The reload goes through the admin's console; TakeChat drains the reply, and any line in the
  // host's recording counts as a refusal.
  host().commands().Console(game().AddPlayer("admin", true), "tw.reload");
  game().TakeChat();
  if (!host().recording().lines().empty()) Fail(state_, "the reload was refused");
}

std::vector<APrimalDinoCharacter*> World::Spawn(const sim::CreatureSpec& spec, std::size_t count) {
  std::vector<APrimalDinoCharacter*> dinos;
  dinos.reserve(count);
  sim::CreatureSpec each = spec;
  for (std::size_t i = 0; i < count; ++i) {
    each.name = "d" + std::to_string(i);
    // Lays creatures on a grid 1000 wide with 100 units between them: i = 1234 gives (23400, 100,
    // 0).
    each.location = {static_cast<float>(i % 1000) * 100.0f, static_cast<float>(i / 1000) * 100.0f,
                     0.0f};
    dinos.push_back(game().Spawn(each));
  }
  return dinos;
}

void World::BeginPlayAll(const std::vector<APrimalDinoCharacter*>& dinos) {
  for (std::size_t i = 0; i < dinos.size(); ++i) {
    game().BeginPlay(dinos[i]);
    // Drains the game's actions after every 1024 creatures (i = 1023, 2047, …), then once more
    // after the loop for the remainder.
    if (i % 1024 == 1023) game().TakeActions();
  }
  game().TakeActions();
}

sim::CreatureSpec WildDino(bool baby) {
  sim::CreatureSpec spec;
  spec.class_path = kDodoClass;
  spec.team = sim::kWildTeam;
  spec.baby = baby;
  return spec;
}

std::string ConfigJson(std::int32_t interval, const std::string& extra) {
  // The doubled braces are fmt escapes: ConfigJson(300, "\"A\": 1") gives {"IntervalToKill": 300,
  // "A": 1}, and an empty extra gives {"IntervalToKill": 300}.
  return fmt::format("{{\"IntervalToKill\": {}{}{}}}", interval, extra.empty() ? "" : ", ", extra);
}

std::string IgnoreList(std::size_t count, const std::string& last) {
  std::string list = "[";
  for (std::size_t i = 0; i < count; ++i) {
    list += fmt::format("{}\"Blueprint'/Game/Mods/Other/Dino_{}.Dino_{}'\"", i ? ", " : "", i, i);
  }
  // IgnoreList(2, "x") ends …Dino_1.Dino_1'", "x"]; with count 0 the result is ["x"], and with an
  // empty last only the generated paths appear.
  if (!last.empty()) list += (count ? ", \"" : "\"") + last + "\"";
  return list + "]";
}

void RecordBaseline(const std::string& key, double seconds_per_unit) {
  Baselines()[key] = seconds_per_unit;
}

double BaselineOf(const std::string& key) {
  const auto it = Baselines().find(key);
  return it == Baselines().end() ? 0.0 : it->second;
}

void CompareWithBaseline(benchmark::State& state, const std::string& key, double seconds_per_unit,
                         const std::string& what) {
  const auto it = Baselines().find(key);
  // With no baseline or a time that is not positive, only the label is set, so there are no
  // counters and no division by zero.
  if (it == Baselines().end() || seconds_per_unit <= 0) {
    state.SetLabel("no " + what + " baseline in this run");
    return;
  }
  state.counters["baseline_us"] = it->second * 1e6;
  // Baseline over ours: a baseline of 2e-6 s and ours of 1e-6 s give 2.
  state.counters["x_faster"] = it->second / seconds_per_unit;
  state.SetLabel(fmt::format("{}: {:.4g} us, ratio {:.4g}x", what, it->second * 1e6,
                             it->second / seconds_per_unit));
}

// Key("check", 10000) gives "check/10000".
std::string Key(const std::string& name, std::int64_t arg) {
  return name + "/" + std::to_string(arg);
}

}  // namespace tw_bench

extern "C" __attribute__((noinline)) void tw_bench_measured(void (*work)(void*), void* context) {
  work(context);
  // Keeps the call a call: no tail jump out of the function callgrind counts in.
  asm volatile("" ::: "memory");
}
