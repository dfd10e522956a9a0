# RCON unit and loopback tests, and the echo server the end-to-end client script is tried on.
# Included from the tests section of the top-level CMakeLists (after find_package(GTest)).
add_executable(rcon_tests
  ${PROJECT_SOURCE_DIR}/tests/rcon_guard_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/rcon_packet_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/rcon_server_test.cpp)
target_link_libraries(rcon_tests PRIVATE tw_rcon tw_warnings GTest::gtest_main)
tw_register_gtests(rcon_tests)

add_executable(rcon_echo ${PROJECT_SOURCE_DIR}/tests/rcon_echo_main.cpp)
target_link_libraries(rcon_echo PRIVATE tw_rcon tw_warnings)
