# End-to-end tests of tarnwick-sim, run as a process. Included from the tests section of the
# top-level CMakeLists (after find_package(GTest)).
add_executable(server_e2e_tests ${PROJECT_SOURCE_DIR}/tests/server_e2e_test.cpp)
target_link_libraries(server_e2e_tests PRIVATE GTest::gtest_main nlohmann_json::nlohmann_json tw_warnings)
target_compile_definitions(server_e2e_tests PRIVATE
  TW_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  TW_SIM_BINARY="$<TARGET_FILE:tarnwick-sim>"
  TW_PLUGIN_FILE="$<TARGET_FILE:Tarnwick>")
add_dependencies(server_e2e_tests tarnwick-sim)
tw_register_gtests(server_e2e_tests)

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
