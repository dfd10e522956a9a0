# The admin's tools: dist/tarnwick-sim-<version>-<system>.zip (Windows) or .tar.gz (Linux),
# tarnwick-sim with the simulated host's library and the plugin beside it, the examples, the
# manual and the README (scripts/make_sim_package.py), the same bytes from every build of one
# commit. `make package` writes both; the Linux one needs neither mingw nor wine.

if(WIN32)
  set(TW_SIM_PACKAGE_NAME "tarnwick-sim-${PROJECT_VERSION}-windows-x64.zip")
else()
  set(TW_SIM_PACKAGE_NAME "tarnwick-sim-${PROJECT_VERSION}-linux-x86_64.tar.gz")
  # Relocatable: tarnwick-sim finds libtarnwick_host.so, and so does the plugin it loads from
  # beside itself, through a run path of $ORIGIN, never the build folder's path, in the build
  # tree and in the unpacked folder alike. The host's library needs none of ours.
  set_target_properties(tarnwick-sim Tarnwick_sim PROPERTIES BUILD_RPATH_USE_ORIGIN ON)
endif()

find_program(TW_PYTHON3 python3 REQUIRED NO_CMAKE_FIND_ROOT_PATH)
# The programs as they are built: mingw links the C and C++ runtimes into each (-static,
# cmake/mingw-w64.cmake), so a Windows package needs no runtime DLL beside them.
set(TW_SIM_PACKAGE_INPUTS
  --strip "${CMAKE_STRIP}" --program "$<TARGET_FILE:tarnwick-sim>"
  --library "$<TARGET_FILE:tarnwick_host>" --library "$<TARGET_FILE:Tarnwick_sim>"
  --readme "${PROJECT_SOURCE_DIR}/packaging/TOOLS-README.txt"
  --doc "${PROJECT_SOURCE_DIR}/docs/simulator.md" --examples "${PROJECT_SOURCE_DIR}/examples")
add_custom_target(tw_package_sim
  COMMAND "${TW_PYTHON3}" "${PROJECT_SOURCE_DIR}/scripts/make_sim_package.py"
          ${TW_SIM_PACKAGE_INPUTS} --stage "${CMAKE_BINARY_DIR}/sim_package"
          --out "${PROJECT_SOURCE_DIR}/dist/${TW_SIM_PACKAGE_NAME}"
  DEPENDS tarnwick-sim tarnwick_host Tarnwick_sim
  VERBATIM)

# Packaged twice, the same bytes; then unpacked into an empty folder outside the build tree and
# run there alone, each command's output and exit status those of the Linux build's tarnwick-sim.
# Not in the sanitizer build: the package ships the plain build's programs.
if(TW_BUILD_TESTS AND NOT TW_SANITIZE)
  if(WIN32)
    set(_tw_package_test sim_package_windows)
    set(_tw_reference "${TW_LINUX_SIM}")
    set(_tw_wine --wine-env "${TW_WINE_ENV}" --prefix "${TW_WINEPREFIX}")
  else()
    set(_tw_package_test sim_package_linux)
    set(_tw_reference "$<TARGET_FILE:tarnwick-sim>")
    set(_tw_wine "")
  endif()
  add_test(NAME ${_tw_package_test}
    COMMAND "${TW_PYTHON3}" "${PROJECT_SOURCE_DIR}/scripts/check_sim_package.py"
            ${TW_SIM_PACKAGE_INPUTS} --name "${TW_SIM_PACKAGE_NAME}" --reference "${_tw_reference}"
            --work "${CMAKE_BINARY_DIR}/sim_package_check" ${_tw_wine})
  if(WIN32)
    tw_wine_test_properties(${_tw_package_test} TIMEOUT 300)
    set_property(TEST ${_tw_package_test} APPEND PROPERTY LABELS package)
  else()
    set_tests_properties(${_tw_package_test} PROPERTIES TIMEOUT 120 LABELS package)
  endif()
endif()
