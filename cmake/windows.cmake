# The Windows build's own arrangements (cmake/mingw-w64.cmake), after every other fragment.

# The package an admin installs: ArkApi/Plugins/Tarnwick/ with the plugin DLL, config.json and
# the install note, zipped as dist/Tarnwick-<version>.zip by scripts/make_package.py, the same
# bytes from every run of one commit (sorted entries, one fixed date, no time stamp in the DLL;
# the test package_reproducible checks it).
set(TW_PACKAGE_DIR "${CMAKE_BINARY_DIR}/package")
set(TW_PACKAGE_ZIP "${PROJECT_SOURCE_DIR}/dist/Tarnwick-${PROJECT_VERSION}.zip")
# The example config, the one INSTALL.txt describes and a new `tarnwick-sim serve` folder gets.
set(TW_PACKAGE_CONFIG "${PROJECT_SOURCE_DIR}/examples/config.json")
# The DLL shipped is the product plugin, which must read the C runtime's clock: the simulation's
# copy (Tarnwick_sim) would import its clock from the simulated host.
get_target_property(_tw_packaged_clock Tarnwick TW_CLOCK)
if(NOT _tw_packaged_clock STREQUAL "crt")
  message(FATAL_ERROR "tw_package: the packaged plugin must use CLOCK crt, not ${_tw_packaged_clock}")
endif()
find_program(TW_PYTHON3 python3 REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(TW_PACKAGE_INPUTS
  --dll "$<TARGET_FILE:Tarnwick>" --strip "${CMAKE_STRIP}" --config "${TW_PACKAGE_CONFIG}"
  --install "${PROJECT_SOURCE_DIR}/packaging/INSTALL.txt")
add_custom_target(tw_package
  COMMAND "${TW_PYTHON3}" "${PROJECT_SOURCE_DIR}/scripts/make_package.py" ${TW_PACKAGE_INPUTS}
          --stage "${TW_PACKAGE_DIR}" --out "${TW_PACKAGE_ZIP}"
  DEPENDS Tarnwick
  VERBATIM)
if(TW_BUILD_TESTS)
  # Packaging twice from copies of the same inputs (other file times, another order) gives the
  # same bytes, and the DLL carries no time stamp.
  add_test(NAME package_reproducible
    COMMAND "${TW_PYTHON3}" "${PROJECT_SOURCE_DIR}/scripts/check_package.py" ${TW_PACKAGE_INPUTS}
            --work "${CMAKE_BINARY_DIR}/package_check")
endif()
