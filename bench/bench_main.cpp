// The benchmark runner: Google Benchmark's usual main, but a benchmark that failed its own checks
// makes the exit status non-zero.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "bench/bench_world.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (std::getenv("TW_BENCH_UNITS")) {
    std::fprintf(stderr, "measured units: %llu\n",
                 static_cast<unsigned long long>(tw_bench::CountedUnits()));
  }
  return tw_bench::AnyFailed() ? 1 : 0;
}
