# End-to-end tests of tarnwick-sim, run as a process. Included from the tests section of the
# top-level CMakeLists (after find_package(GTest)).
# Runs tarnwick-sim as a process from the source folder.
add_library(tw_sim_process STATIC ${PROJECT_SOURCE_DIR}/tests/support/child_process.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/sim_process.cpp)
target_include_directories(tw_sim_process PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(tw_sim_process PUBLIC
  TW_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  TW_SIM_BINARY="$<TARGET_FILE:tarnwick-sim>")
target_link_libraries(tw_sim_process PRIVATE tw_warnings)
add_dependencies(tw_sim_process tarnwick-sim)

# server_e2e_tests: scenarios and their reports. sim_cli_tests: the command line, the config
# check, what `run` tells an admin about the config, the HTML page of a run, and hostile input
# files.
add_executable(server_e2e_tests ${PROJECT_SOURCE_DIR}/tests/server_e2e_test.cpp)
target_compile_definitions(server_e2e_tests PRIVATE TW_PLUGIN_FILE="$<TARGET_FILE:Tarnwick_sim>")
add_executable(sim_cli_tests
  ${PROJECT_SOURCE_DIR}/tests/config_check_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/hostile_input_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/html_page_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/sim_cli_test.cpp)
target_link_libraries(sim_cli_tests PRIVATE tw_special_files)
foreach(suite server_e2e_tests sim_cli_tests)
  target_link_libraries(${suite} PRIVATE tw_sim_process GTest::gtest_main
    nlohmann_json::nlohmann_json tw_warnings)
  tw_register_gtests(${suite})
endforeach()

# The config lint called directly, and its advice proved through tarnwick-sim and the plugin.
add_executable(config_lint_tests ${PROJECT_SOURCE_DIR}/tests/config_lint_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/ignore_dinos_lint_test.cpp ${PROJECT_SOURCE_DIR}/tests/catalog_test.cpp)
target_link_libraries(config_lint_tests PRIVATE tw_server tw_sim_process GTest::gtest_main
  tw_warnings)
tw_register_gtests(config_lint_tests)

# `preview`'s world through tarnwick-sim and the plugin.
add_executable(preview_tests ${PROJECT_SOURCE_DIR}/tests/preview_test.cpp)
target_link_libraries(preview_tests PRIVATE tw_server tw_sim_process GTest::gtest_main tw_warnings)
tw_register_gtests(preview_tests)

# The pieces of the report's HTML page, the report's views of one in-memory report and the reasons
# it gives, and text from any input as tarnwick-sim shows it, called directly.
add_executable(html_report_tests ${PROJECT_SOURCE_DIR}/tests/html_report_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/report_reasons_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/report_views_test.cpp ${PROJECT_SOURCE_DIR}/tests/shown_text_test.cpp)
target_link_libraries(html_report_tests PRIVATE tw_server GTest::gtest_main tw_warnings)
tw_register_gtests(html_report_tests)

# The scenario verbs' table against docs/simulator.md; the reader of hostile input files.
add_executable(scenario_tests ${PROJECT_SOURCE_DIR}/tests/input_file_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/scenario_verbs_test.cpp)
target_compile_definitions(scenario_tests PRIVATE TW_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_link_libraries(scenario_tests PRIVATE tw_server GTest::gtest_main GTest::gmock tw_warnings)
tw_register_gtests(scenario_tests)

# The RCON server joined to the simulated host, with the real plugin, over loopback.
add_executable(rcon_bridge_tests ${PROJECT_SOURCE_DIR}/tests/rcon_bridge_test.cpp)
target_link_libraries(rcon_bridge_tests PRIVATE tw_server tw_test_support GTest::gtest_main
  tw_warnings)
tw_register_gtests(rcon_bridge_tests)

# serve's world life with the real plugin over simulated hours.
add_executable(world_life_tests ${PROJECT_SOURCE_DIR}/tests/world_life_test.cpp)
target_link_libraries(world_life_tests PRIVATE tw_server tw_test_support GTest::gtest_main
  tw_warnings)
tw_register_gtests(world_life_tests)

# serve's parts in process, with the real plugin: its own commands and the host's handing of RCON
# commands to them; what the plugin read of config.json and the checks of it.
add_executable(serve_tests ${PROJECT_SOURCE_DIR}/tests/serve_commands_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/serve_console_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/serve_reading_test.cpp)
target_link_libraries(serve_tests PRIVATE tw_server tw_test_support GTest::gtest_main tw_warnings)
if(WIN32)
  # A test registers a command of its own, with an FString name: the host's DLL exports the
  # host's services but not the game types' helpers, which the plugin's objects bring.
  target_link_libraries(serve_tests PRIVATE tw_plugin_core)
endif()
tw_register_gtests(serve_tests)

# `serve` driven by the third-party RCON client (tests/e2e, installed by `make test` with npm ci)
# and by stdin. Linux only: node runs here, and it stops the server with POSIX signals.
if(WIN32)
  return()
endif()
# Registered even without node, so that a machine lacking it fails the test instead of skipping.
find_program(TW_NODE node)
if(NOT TW_NODE)
  message(WARNING "node not found: serve_e2e will fail (make deps installs nodejs)")
  set(TW_NODE node)
endif()
add_test(NAME serve_e2e
  COMMAND ${TW_NODE} ${PROJECT_SOURCE_DIR}/tests/e2e/serve_test.js $<TARGET_FILE:tarnwick-sim>)
set_tests_properties(serve_e2e PROPERTIES TIMEOUT 120)

# The HTML page of `run` opened in headless Chromium (Debian's chromium, driven by playwright-core
# from tests/e2e; `make test` installs both). The screenshots go to html_report/ in the build.
add_test(NAME html_report_e2e
  COMMAND ${TW_NODE} ${PROJECT_SOURCE_DIR}/tests/e2e/html_report_test.js
          $<TARGET_FILE:tarnwick-sim> ${PROJECT_BINARY_DIR}/html_report)
set_tests_properties(html_report_e2e PROPERTIES TIMEOUT 120)
