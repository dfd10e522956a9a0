# Windows-only tests, run under wine (cmake/windows_deps.cmake); the suites of the other test
# fragments register themselves as wine tests there.

# tarnwick-sim.exe under wine must decide every scenario as the Linux build does. The Linux
# build's simulator is the reference (`make test` builds it first).
set(TW_LINUX_SIM "${PROJECT_SOURCE_DIR}/build/tarnwick-sim" CACHE FILEPATH
    "The Linux tarnwick-sim whose reports the Windows one is compared with")
find_program(TW_PYTHON3 python3 REQUIRED NO_CMAKE_FIND_ROOT_PATH)
file(GLOB _tw_scenarios RELATIVE ${PROJECT_SOURCE_DIR}
     ${PROJECT_SOURCE_DIR}/tests/data/scenarios/*.json)
list(FILTER _tw_scenarios EXCLUDE REGEX "\\.expect\\.json$")
add_test(NAME sim_reports_match_linux
  COMMAND ${TW_PYTHON3} ${PROJECT_SOURCE_DIR}/scripts/compare_sim_reports.py
          --source ${PROJECT_SOURCE_DIR} --linux-sim ${TW_LINUX_SIM}
          --wine-env ${TW_WINE_ENV} --prefix ${TW_WINEPREFIX}
          --windows-sim $<TARGET_FILE:tarnwick-sim>
          examples/demo.json ${_tw_scenarios})
tw_wine_test_properties(sim_reports_match_linux)

# The test suites (every test registered so far: the fragments included before this one, and
# this one) run Windows programs, so each must be inside the wine server fixture
# (cmake/windows_deps.cmake): a test registered with a bare add_test() would start programs while
# the server may be shutting down. Tests added later without wine (package_reproducible, in
# cmake/windows.cmake) stay outside.
get_property(_tw_tests DIRECTORY PROPERTY TESTS)
foreach(_tw_test IN LISTS _tw_tests)
  get_test_property(${_tw_test} FIXTURES_REQUIRED _tw_fixtures)
  get_test_property(${_tw_test} FIXTURES_SETUP _tw_setup)
  get_test_property(${_tw_test} FIXTURES_CLEANUP _tw_cleanup)
  if(NOT "tw_wine_server" IN_LIST _tw_fixtures AND NOT _tw_setup AND NOT _tw_cleanup)
    message(FATAL_ERROR "test ${_tw_test} runs under wine outside the wine server fixture: "
                        "register it with tw_add_wine_test or mark it with tw_wine_test_properties")
  endif()
endforeach()
