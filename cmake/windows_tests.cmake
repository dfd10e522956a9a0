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
set_tests_properties(sim_reports_match_linux PROPERTIES TIMEOUT 300 LABELS wine)
