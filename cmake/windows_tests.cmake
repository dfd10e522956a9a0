# Windows-only test programs, run under wine (cmake/windows_deps.cmake); the suites of
# cmake/tests.cmake register themselves as wine tests there.
#
# The RCON tests of cmake/rcon_tests.cmake are not built here: the server test and the echo
# server use POSIX sockets, like the server itself. The packet codec is plain C++ and is tested
# on its own.
add_executable(rcon_packet_tests
  ${PROJECT_SOURCE_DIR}/tests/rcon_packet_test.cpp
  ${PROJECT_SOURCE_DIR}/sim/server/rcon_packet.cpp)
target_include_directories(rcon_packet_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(rcon_packet_tests PRIVATE tw_warnings GTest::gtest_main)
tw_add_wine_test(rcon_packet_tests)
