# Test suites. Every GoogleTest program is registered with tw_register_gtests:
#
#   tw_register_gtests(TARGET [SHARDS n] [TIMEOUT seconds])
#
# The program runs whole, all its cases in one process (n processes with SHARDS n, each given
# GoogleTest's GTEST_TOTAL_SHARDS / GTEST_SHARD_INDEX), as ctest test TARGET (or TARGET:i/n).
# The cases run in a new random order every time, so that a case that passes only after another
# one, or fails after it, shows; the output's first lines give the seed ("Randomizing tests' orders
# with a seed of N"), and `--gtest_shuffle --gtest_random_seed=N` repeats that order.
# scripts/each_test_alone.py runs every case alone, one process each.
# Under `ctest --output-on-failure` its own output names every failing case ("[  FAILED  ]
# Suite.Case") and, after a crash, the case it was running ("[ RUN      ] Suite.Case"). In the
# Windows build each process runs under wine (tw_add_wine_test). A process per case, as
# gtest_discover_tests registers them, cost more than the cases themselves: 723 processes took
# 33 s for 11 s of tests, and under wine a second each.
function(tw_register_gtests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SHARDS;TIMEOUT" "")
  if(NOT arg_SHARDS)
    set(arg_SHARDS 1)
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 300)
  endif()
  foreach(index RANGE 1 ${arg_SHARDS})
    set(name ${target})
    if(arg_SHARDS GREATER 1)
      set(name "${target}:${index}/${arg_SHARDS}")
    endif()
    if(COMMAND tw_add_wine_test)
      tw_add_wine_test(${target} NAME ${name} TIMEOUT ${arg_TIMEOUT} ARGS --gtest_shuffle)
    else()
      add_test(NAME ${name} COMMAND ${target} --gtest_shuffle)
      set_tests_properties(${name} PROPERTIES TIMEOUT ${arg_TIMEOUT})
    endif()
    if(arg_SHARDS GREATER 1)
      math(EXPR shard "${index} - 1")
      set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${arg_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endif()
  endforeach()
endfunction()

# A FIFO and an endless device for the tests of reads that refuse them; alone, so that the tests
# that run tarnwick-sim as a process take it without the simulated host.
add_library(tw_special_files STATIC tests/support/special_files.cpp)
target_include_directories(tw_special_files PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(tw_special_files PRIVATE tw_warnings)

# The tests' own platform helpers (library lookup, time zone, special files) are here too, so that
# test files carry no platform code.
add_library(tw_test_support STATIC tests/support/bad_config_corpus.cpp
  tests/support/loaded_library.cpp tests/support/sim_test.cpp tests/support/time_zone.cpp)
target_link_libraries(tw_test_support PUBLIC tw_session tarnwick_host tw_platform GTest::gtest
  GTest::gmock tw_thirdparty tw_special_files PRIVATE tw_warnings)
# TW_PLUGIN_PATH is the plugin on the simulation's virtual clock, which the tests drive;
# TW_PRODUCT_PLUGIN_PATH the product, on the C runtime's clock.
target_compile_definitions(tw_test_support PUBLIC
  TW_PLUGIN_PATH="$<TARGET_FILE:Tarnwick_sim>"
  TW_PROBE_PLUGIN_PATH="$<TARGET_FILE:Tarnwick_probe>"
  TW_PRODUCT_PLUGIN_PATH="$<TARGET_FILE:Tarnwick>"
  TW_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
add_dependencies(tw_test_support Tarnwick Tarnwick_sim Tarnwick_probe)

# Tests that drive the real plugin library through the simulated loader.
add_executable(plugin_tests
  tests/culling_test.cpp
  tests/load_config_test.cpp
  tests/log_flood_test.cpp
  tests/mating_gate_test.cpp
  tests/plugin_lifecycle_test.cpp
  tests/product_plugin_test.cpp
  tests/reload_command_test.cpp
  tests/session_test.cpp)
target_link_libraries(plugin_tests PRIVATE tw_test_support GTest::gtest_main tw_warnings)
tw_register_gtests(plugin_tests)

# Tests that call the plugin's code directly (a static copy of it).
add_executable(core_tests
  tests/bad_config_read_test.cpp
  tests/check_reads_test.cpp
  tests/config_test.cpp
  tests/game_types_test.cpp
  tests/ignore_list_test.cpp
  tests/plugin_log_test.cpp
  tests/repeat_guard_test.cpp
  tests/timer_order_test.cpp
  tests/timer_test.cpp
  tests/utf16_test.cpp)
target_link_libraries(core_tests PRIVATE tw_plugin_core tw_test_support GTest::gtest_main tw_warnings)
tw_register_gtests(core_tests)

# The benchmarks' literal baseline against the plugin library, case by case (Linux only, as the
# benchmarks are).
if(TARGET tw_literal_plugin)
  add_executable(literal_plugin_test tests/literal_plugin_test.cpp)
  target_link_libraries(literal_plugin_test PRIVATE tw_literal_plugin tw_test_support
    GTest::gtest_main tw_warnings)
  tw_register_gtests(literal_plugin_test)
endif()

# The production clock, in a binary of its own (the others link the simulation's clock).
add_executable(crt_clock_test tests/crt_clock_test.cpp)
target_link_libraries(crt_clock_test PRIVATE tw_crt_clock GTest::gtest_main tw_warnings)
tw_register_gtests(crt_clock_test)

# The simulation's own tests: the allocator's account, hook chains, weak references, the spatial
# index and the lookup tables against the host's contract.
add_executable(sim_tests
  tests/sim_allocator_test.cpp
  tests/sim_hooks_test.cpp
  tests/sim_members_test.cpp
  tests/sim_objects_test.cpp)
target_link_libraries(sim_tests PRIVATE tw_plugin_core tw_test_support GTest::gtest_main tw_warnings)
tw_register_gtests(sim_tests)
