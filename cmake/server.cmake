# tarnwick-sim, the simulated dedicated server: `run` plays a scenario on a virtual clock, `serve`
# runs a live server with a console on stdin and RCON on loopback. The plugin library is built
# next to it, where it looks for it.
# A new server folder of `serve` gets the example config, built into the binary.
file(READ ${PROJECT_SOURCE_DIR}/examples/config.json TW_EXAMPLE_CONFIG_TEXT)
configure_file(${PROJECT_SOURCE_DIR}/sim/server/example_config.h.in
  ${PROJECT_BINARY_DIR}/generated/sim/server/example_config.h @ONLY)

add_library(tw_server STATIC
  sim/server/console_input.cpp
  sim/server/population.cpp
  sim/server/rcon_bridge.cpp
  sim/server/report.cpp
  sim/server/scenario.cpp
  sim/server/scenario_runner.cpp
  sim/server/serve.cpp
  sim/server/server_folder.cpp
  sim/server/status.cpp
  sim/server/widen.cpp
  sim/server/world_life.cpp)
target_include_directories(tw_server PUBLIC ${PROJECT_SOURCE_DIR}
  PRIVATE ${PROJECT_BINARY_DIR}/generated)
target_compile_definitions(tw_server PRIVATE TW_PLUGIN_FILE_NAME="$<TARGET_FILE_NAME:Tarnwick>")
target_link_libraries(tw_server PUBLIC tarnwick_host tw_rcon tw_thirdparty PRIVATE tw_warnings)

add_executable(tarnwick-sim sim/server/main.cpp)
target_link_libraries(tarnwick-sim PRIVATE tw_server tw_warnings)
# The plugin is loaded at run time, not linked; make sure a build of the server brings it along.
add_dependencies(tarnwick-sim Tarnwick)
