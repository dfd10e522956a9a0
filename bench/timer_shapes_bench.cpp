// The timer in every shape of waiting tasks, against the plain scan (bench/scan_timer.h) in the
// same run, with trivial tasks:
//   one second   every task due at the same second (the server-start wave);
//   a second each each task due one second after the one scheduled before it (checks scheduled
//                over a long time, found due together after a stall or a forward jump of the
//                calendar clock);
//   interleaved  due seconds drawn from 0 to 999 s in an order unrelated to the order of
//                scheduling (intervals changed by many reloads, or the clock set back and forth):
//                the worst case for any order kept by due time.
// BM_TimerAllDue: one tick runs all N. BM_TimerSchedule: scheduling N, with the heap bytes each
// waiting task holds. BM_TimerOneDue: one task due among N waiting.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/bench_world.h"
#include "bench/heap_count.h"
#include "bench/scan_timer.h"
#include "sim/host/clock.h"
#include "src/timer/timer.h"

namespace tw_bench {
namespace {

enum Shape : std::int64_t { kOneSecond = 0, kSecondEach = 1, kInterleaved = 2 };
constexpr std::int64_t kLatestDelay = 1'000'000;  // no shape's delay reaches this

const char* NameOf(std::int64_t shape) {
  switch (shape) {
    case kOneSecond:
      return "one second";
    case kSecondEach:
      return "a second each";
    default:
      return "interleaved";
  }
}

// The delay of the i-th task of a shape.
std::int32_t DelayOf(std::int64_t shape, std::size_t i) {
  switch (shape) {
    case kOneSecond:
      return 0;
    case kSecondEach:
      return static_cast<std::int32_t>(i % static_cast<std::size_t>(kLatestDelay));
    default: {
      // A fixed pseudo-random sequence (an LCG's high bits), the same for every timer.
      const std::uint64_t x = (i + 1) * 6364136223846793005ull + 1442695040888963407ull;
      return static_cast<std::int32_t>((x >> 33) % 1000);
    }
  }
}

void CountRun(std::int64_t* counter) { ++*counter; }

template <class Timer>
void ScheduleShape(Timer& timer, std::int64_t shape, std::size_t n, std::int64_t* ran) {
  for (std::size_t i = 0; i < n; ++i) timer.Schedule(&CountRun, DelayOf(shape, i), ran);
}

std::string ShapeKey(const char* what, const benchmark::State& state) {
  return Key(Key(what, state.range(0)), state.range(1));
}

// Ours against the scan's figure of the same case: "x_of_scan" is ours over the scan's.
void CompareWithScan(benchmark::State& state, const std::string& key, double ours) {
  const double scan = BaselineOf(key);
  state.SetLabel(NameOf(state.range(0)));
  if (scan > 0) state.counters["x_of_scan"] = ours / scan;
}

template <class Timer>
void TickAllDue(benchmark::State& state, bool scan) {
  const std::int64_t shape = state.range(0);
  const auto n = static_cast<std::size_t>(state.range(1));
  World world(ConfigJson(1), Plugin::kNone, state);
  Timer timer;
  std::int64_t ran = 0;
  double total = 0;
  for (auto _ : state) {
    sim::ClockSet(kStartTime);
    ScheduleShape(timer, shape, n, &ran);
    sim::ClockAdvance(kLatestDelay);
    const double took = Seconds([&] { timer.Update(); });
    CountUnits(n);
    state.SetIterationTime(took);
    total += took;
    if (timer.Waiting() != 0) Fail(state, "tasks left waiting");
  }
  if (ran != static_cast<std::int64_t>(n * state.iterations())) Fail(state, "tasks lost");
  const double per_tick = total / static_cast<double>(state.iterations());
  state.counters["ns_per_task"] = per_tick * 1e9 / static_cast<double>(n);
  if (scan) {
    RecordBaseline(ShapeKey("all_due", state), per_tick);
  } else {
    CompareWithScan(state, ShapeKey("all_due", state), per_tick);
  }
}

// The heap bytes held per waiting task are those of the first fill of a new timer; the time is
// that of every fill, each into the timer the last tick emptied (its storage kept, as a server's
// timer keeps it from wave to wave).
template <class Timer>
void ScheduleShapeInto(benchmark::State& state, bool scan) {
  const std::int64_t shape = state.range(0);
  const auto n = static_cast<std::size_t>(state.range(1));
  World world(ConfigJson(1), Plugin::kNone, state);
  std::int64_t ran = 0;
  double total = 0;
  double bytes = -1;
  Timer timer;
  for (auto _ : state) {
    sim::ClockSet(kStartTime);
    const HeapSnapshot before = Heap();
    const double took = Seconds([&] { ScheduleShape(timer, shape, n, &ran); });
    if (bytes < 0) bytes = static_cast<double>(Heap().live_bytes - before.live_bytes);
    CountUnits(n);
    state.SetIterationTime(took);
    total += took;
    if (timer.Waiting() != n) Fail(state, "tasks lost");
    sim::ClockAdvance(kLatestDelay);
    timer.Update();
  }
  const double per_task = total / static_cast<double>(state.iterations() * n);
  state.counters["ns_per_schedule"] = per_task * 1e9;
  state.counters["bytes_per_task"] = bytes / static_cast<double>(n);
  if (scan) {
    RecordBaseline(ShapeKey("schedule", state), per_task);
  } else {
    CompareWithScan(state, ShapeKey("schedule", state), per_task);
  }
}

template <class Timer>
void TickOneDueAmong(benchmark::State& state, bool scan) {
  const auto n = static_cast<std::size_t>(state.range(0));
  World world(ConfigJson(1), Plugin::kNone, state);
  Timer timer;
  std::int64_t ran = 0;
  for (std::size_t i = 0; i < n; ++i) timer.Schedule(&CountRun, kLatestDelay, &ran);
  double total = 0;
  for (auto _ : state) {
    timer.Schedule(&CountRun, 0, &ran);
    const double took = Seconds([&] { timer.Update(); });
    CountUnits(1);
    state.SetIterationTime(took);
    total += took;
  }
  if (ran != static_cast<std::int64_t>(state.iterations())) Fail(state, "tasks lost");
  const double per_tick = total / static_cast<double>(state.iterations());
  const std::string key = Key("timer_one_due", state.range(0));
  if (scan) {
    RecordBaseline(key, per_tick);
  } else if (const double base = BaselineOf(key); base > 0) {
    state.counters["x_of_scan"] = per_tick / base;
  }
}

void BM_TimerAllDueScan(benchmark::State& state) { TickAllDue<ScanTimer>(state, true); }
void BM_TimerAllDue(benchmark::State& state) { TickAllDue<Helper::Timer>(state, false); }
void BM_TimerScheduleScan(benchmark::State& state) { ScheduleShapeInto<ScanTimer>(state, true); }
void BM_TimerSchedule(benchmark::State& state) { ScheduleShapeInto<Helper::Timer>(state, false); }
void BM_TimerOneDueScan(benchmark::State& state) { TickOneDueAmong<ScanTimer>(state, true); }
void BM_TimerOneDue(benchmark::State& state) { TickOneDueAmong<Helper::Timer>(state, false); }

void Shapes(benchmark::internal::Benchmark* b) {
  b->ArgsProduct({{kOneSecond, kSecondEach, kInterleaved}, {100000, 1000000}})
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
}

// The scan's cases are registered first, so that they run first and ours can be compared.
BENCHMARK(BM_TimerAllDueScan)->Apply(Shapes);
BENCHMARK(BM_TimerAllDue)->Apply(Shapes);
BENCHMARK(BM_TimerScheduleScan)->Apply(Shapes);
BENCHMARK(BM_TimerSchedule)->Apply(Shapes);
BENCHMARK(BM_TimerOneDueScan)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimerOneDue)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tw_bench
