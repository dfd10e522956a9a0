// `tarnwick-sim check` on long configs, in process: 10,000 IgnoreDinos entries, clean (mods'
// paths, each noted as one the catalog cannot confirm) or each mistaken, against the plugin's
// reader alone (the part of the check no lint can spare), and a list of a million wrong values.
// Each reports the check's peak heap per byte of the file: what it holds is the plugin's document
// of the file and a bounded number of messages, never a message per wrong entry.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "bench/bench_world.h"
#include "bench/heap_count.h"
#include "sim/check/config_check.h"
#include "src/core/config_rules.h"

namespace tw_bench {
namespace {

using sim::check::ConfigCheck;

// {"IgnoreDinos": [...]} of `count` distinct mods' paths, each in the plugin's form or, when
// `mistaken`, without its .Asset part (warned about, with the corrected string offered).
std::string IgnoreConfig(std::size_t count, bool mistaken) {
  if (!mistaken) return "{\"IgnoreDinos\": " + IgnoreList(count, "") + "}";
  std::string list;
  for (std::size_t i = 0; i < count; ++i) {
    list += fmt::format("{}\"Blueprint'/Game/Mods/Other/Dino_{}'\"", i ? ", " : "", i);
  }
  return "{\"IgnoreDinos\": [" + list + "]}";
}

// The peak heap of `work` over the heap held before it, per byte of `text`.
template <class Work>
double PeakPerByte(const std::string& text, Work&& work) {
  const HeapSnapshot before = Heap();
  ResetHeapPeak();
  work();
  return static_cast<double>(Heap().peak_bytes - before.live_bytes) /
         static_cast<double>(text.size());
}

void BM_CheckParseOnly(benchmark::State& state) {
  const std::string text = IgnoreConfig(static_cast<std::size_t>(state.range(0)), false);
  const double total = Seconds([&] {
    for (auto _ : state) {
      std::istringstream in(text);
      benchmark::DoNotOptimize(tarnwick::ParseConfigStream(in));
    }
  });
  RecordBaseline(Key("check", state.range(0)), total / static_cast<double>(state.iterations()));
}

void CheckIgnoreList(benchmark::State& state, bool mistaken) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const std::string text = IgnoreConfig(count, mistaken);
  const std::size_t warnings = mistaken ? count : 0;
  const double total = Seconds([&] {
    for (auto _ : state) {
      const ConfigCheck check = sim::check::CheckConfigText(text, {});
      if (check.verdict != ConfigCheck::Verdict::kAccepted ||
          check.warnings.size() + check.more_warnings != warnings) {
        Fail(state, "unexpected verdict or warnings");
      }
    }
  });
  CompareWithBaseline(state, Key("check", state.range(0)),
                      total / static_cast<double>(state.iterations()), "the plugin's reader alone");
  state.counters["file_bytes"] = static_cast<double>(text.size());
  state.counters["peak_heap_per_file_byte"] =
      PeakPerByte(text, [&] { (void)sim::check::CheckConfigText(text, {}); });
}

void BM_CheckIgnoreListClean(benchmark::State& state) { CheckIgnoreList(state, false); }
void BM_CheckIgnoreListMistaken(benchmark::State& state) { CheckIgnoreList(state, true); }

// {"IgnoreDinos": [0, 0, ...]}: every entry a problem, all but the first ones only counted.
void BM_CheckWrongValues(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  std::string text = "{\"IgnoreDinos\": [0";
  for (std::size_t i = 1; i < count; ++i) text += ",0";
  text += "]}";
  for (auto _ : state) {
    const ConfigCheck check = sim::check::CheckConfigText(text, {});
    if (check.problems.size() + check.more_problems != count ||
        check.problems.size() != sim::check::kShownFindings) {
      Fail(state, "problems not counted");
    }
  }
  state.counters["file_bytes"] = static_cast<double>(text.size());
  state.counters["peak_heap_per_file_byte"] =
      PeakPerByte(text, [&] { (void)sim::check::CheckConfigText(text, {}); });
}

BENCHMARK(BM_CheckParseOnly)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckIgnoreListClean)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckIgnoreListMistaken)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckWrongValues)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tw_bench
