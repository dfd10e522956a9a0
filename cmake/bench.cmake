# The benchmark suite (Google Benchmark). `make bench` builds it in Release in its own build folder
# and runs it; ctest runs it once in a short smoke mode so that it keeps building and running.

find_package(benchmark REQUIRED)

add_executable(tarnwick_bench
  bench/bench_main.cpp
  bench/bench_world.cpp
  bench/config_check_bench.cpp
  bench/config_memory_bench.cpp
  bench/heap_count.cpp
  bench/hook_bench.cpp
  bench/lookup_bench.cpp
  bench/tick_bench.cpp
  bench/timer_shapes_bench.cpp
  bench/wave_bench.cpp)
target_link_libraries(tarnwick_bench PRIVATE
  tw_literal_plugin tw_plugin_core tw_check benchmark::benchmark tw_thirdparty tw_warnings
  ${CMAKE_DL_LIBS})
target_compile_definitions(tarnwick_bench PRIVATE TW_PLUGIN_PATH="$<TARGET_FILE:Tarnwick_sim>")
add_dependencies(tarnwick_bench Tarnwick_sim)

if(TW_BUILD_TESTS)
  add_test(NAME bench_smoke
    COMMAND tarnwick_bench --benchmark_min_time=0.01
      "--benchmark_filter=(Scheduler/1000/|WorstTickAdult/1000/|WorstTickBaby/1000/|IdleTick/100$|BeginPlay|MatingGate/10$|MatingGateOff|Reload|HostLookup|BytesPerWaitingCheck/|WaveFloorBaby/50000/|WaveBaby/50000/100/|OneDue|BM_Check)")
endif()
