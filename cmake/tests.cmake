# Test suites. Every test binary is registered with ctest test by test, except in the Windows
# build: there each program is one test run under wine (a wine start costs about a second per
# process; the program's own output names any failing case).
function(tw_register_gtests target)
  if(COMMAND tw_add_wine_test)
    tw_add_wine_test(${target})
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

add_library(tw_test_support STATIC tests/support/sim_test.cpp)
target_link_libraries(tw_test_support PUBLIC tarnwick_host GTest::gtest GTest::gmock tw_thirdparty)
target_compile_definitions(tw_test_support PUBLIC
  TW_PLUGIN_PATH="$<TARGET_FILE:Tarnwick>"
  TW_PROBE_PLUGIN_PATH="$<TARGET_FILE:Tarnwick_probe>")
add_dependencies(tw_test_support Tarnwick Tarnwick_probe)

# Tests that drive the real plugin library through the simulated loader.
add_executable(plugin_tests
  tests/culling_test.cpp
  tests/load_config_test.cpp
  tests/log_flood_test.cpp
  tests/mating_gate_test.cpp
  tests/plugin_lifecycle_test.cpp
  tests/reload_command_test.cpp)
target_link_libraries(plugin_tests PRIVATE tw_test_support GTest::gtest_main tw_warnings ${CMAKE_DL_LIBS})
tw_register_gtests(plugin_tests)

# Tests that call the plugin's code directly (a static copy of it).
add_executable(core_tests
  tests/check_reads_test.cpp
  tests/config_test.cpp
  tests/game_types_test.cpp
  tests/repeat_guard_test.cpp
  tests/timer_order_test.cpp
  tests/timer_test.cpp
  tests/utf16_test.cpp)
target_link_libraries(core_tests PRIVATE tw_plugin_core tw_test_support GTest::gtest_main tw_warnings)
tw_register_gtests(core_tests)

# The production clock, in a binary of its own (the others link the simulation's clock).
add_executable(crt_clock_test tests/crt_clock_test.cpp)
target_link_libraries(crt_clock_test PRIVATE tw_crt_clock GTest::gtest_main)
tw_register_gtests(crt_clock_test)
