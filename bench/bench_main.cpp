// The benchmark runner: Google Benchmark's usual main, but a benchmark that failed its own checks
// makes the exit status non-zero.
#include <benchmark/benchmark.h>

#include "bench/bench_world.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return tw_bench::AnyFailed() ? 1 : 0;
}
