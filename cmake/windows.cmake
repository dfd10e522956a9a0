# The Windows build's own arrangements (cmake/mingw-w64.cmake), after every other fragment.

# The package an admin installs: ArkApi/Plugins/Tarnwick/ with the plugin DLL, config.json and
# the install note, zipped as dist/Tarnwick-<version>.zip (needs `zip`).
set(TW_PACKAGE_DIR "${CMAKE_BINARY_DIR}/package")
set(TW_PACKAGE_ZIP "${PROJECT_SOURCE_DIR}/dist/Tarnwick-${PROJECT_VERSION}.zip")
# The example config, the one INSTALL.txt describes and a new `tarnwick-sim serve` folder gets.
set(TW_PACKAGE_CONFIG "${PROJECT_SOURCE_DIR}/examples/config.json")
set(_tw_plugin_dir "${TW_PACKAGE_DIR}/ArkApi/Plugins/Tarnwick")
# The DLL shipped is the product plugin, which must read the C runtime's clock: the simulation's
# copy (Tarnwick_sim) would import its clock from the simulated host.
get_target_property(_tw_packaged_clock Tarnwick TW_CLOCK)
if(NOT _tw_packaged_clock STREQUAL "crt")
  message(FATAL_ERROR "tw_package: the packaged plugin must use CLOCK crt, not ${_tw_packaged_clock}")
endif()
add_custom_target(tw_package
  COMMAND ${CMAKE_COMMAND} -E rm -rf "${TW_PACKAGE_DIR}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${_tw_plugin_dir}" "${PROJECT_SOURCE_DIR}/dist"
  COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:Tarnwick>" "${_tw_plugin_dir}/Tarnwick.dll"
  # Debug information stays in the build tree's copy.
  COMMAND "${CMAKE_STRIP}" --strip-debug "${_tw_plugin_dir}/Tarnwick.dll"
  COMMAND ${CMAKE_COMMAND} -E copy "${TW_PACKAGE_CONFIG}" "${_tw_plugin_dir}/config.json"
  COMMAND ${CMAKE_COMMAND} -E copy "${PROJECT_SOURCE_DIR}/packaging/INSTALL.txt"
          "${_tw_plugin_dir}/INSTALL.txt"
  COMMAND ${CMAKE_COMMAND} -E rm -f "${TW_PACKAGE_ZIP}"
  COMMAND ${CMAKE_COMMAND} -E chdir "${TW_PACKAGE_DIR}" zip -q -r -X "${TW_PACKAGE_ZIP}" ArkApi
  COMMAND ${CMAKE_COMMAND} -E echo "Packaged ${TW_PACKAGE_ZIP}"
  DEPENDS Tarnwick
  VERBATIM)
