# tarnwick-sim, the simulated dedicated server: `run` plays a scenario on a virtual clock, `serve`
# runs a live server with a console on stdin and RCON on loopback. The plugin library is built
# next to it, where it looks for it.
# A new server folder of `serve` gets the example config, built into the binary.
file(READ ${PROJECT_SOURCE_DIR}/examples/config.json TW_EXAMPLE_CONFIG_TEXT)
configure_file(${PROJECT_SOURCE_DIR}/sim/server/example_config.h.in
  ${PROJECT_BINARY_DIR}/generated/sim/server/example_config.h @ONLY)

# One simulated session and its server folder, alone: the test fixture and the soak use it without
# the rest of the server.
add_library(tw_session STATIC sim/server/server_folder.cpp sim/server/session.cpp)
target_include_directories(tw_session PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(tw_session PRIVATE TW_PLUGIN_FILE_NAME="$<TARGET_FILE_NAME:Tarnwick_sim>")
target_link_libraries(tw_session PUBLIC tarnwick_host PRIVATE tw_platform tw_warnings)

add_library(tw_server STATIC
  sim/server/config_check.cpp
  sim/server/config_lint.cpp
  sim/server/config_text_lint.cpp
  sim/server/console_input.cpp
  sim/server/html_report.cpp
  sim/server/html_text.cpp
  sim/server/ignore_dinos_lint.cpp
  sim/server/input_file.cpp
  sim/server/number_text.cpp
  sim/server/population.cpp
  sim/server/rcon_bridge.cpp
  sim/server/report.cpp
  sim/server/report_series.cpp
  sim/server/run_command.cpp
  sim/server/scenario.cpp
  sim/server/scenario_admin_verbs.cpp
  sim/server/scenario_creature_verbs.cpp
  sim/server/scenario_fields.cpp
  sim/server/scenario_item_verbs.cpp
  sim/server/scenario_names.cpp
  sim/server/scenario_runner.cpp
  sim/server/scenario_verbs.cpp
  sim/server/serve.cpp
  sim/server/shown_text.cpp
  sim/server/status.cpp
  sim/server/svg_chart.cpp
  sim/server/widen.cpp
  sim/server/world_life.cpp)
target_include_directories(tw_server PUBLIC ${PROJECT_SOURCE_DIR}
  PRIVATE ${PROJECT_BINARY_DIR}/generated)
# The config check judges a file with the plugin's own rules (tw_config_rules) and shows blueprint
# paths as the plugin builds them (tw_blueprint_path).
target_link_libraries(tw_server PUBLIC tw_session tarnwick_host tw_platform tw_rcon tw_thirdparty
  tw_config_rules tw_blueprint_path PRIVATE tw_warnings)

# The command line (CLI11, header-only). The version is the project's, the one the package's name
# carries.
add_executable(tarnwick-sim sim/server/main.cpp sim/server/cli.cpp)
target_include_directories(tarnwick-sim SYSTEM PRIVATE ${TW_CLI11_INCLUDE})
target_compile_definitions(tarnwick-sim PRIVATE TW_VERSION="${PROJECT_VERSION}")
target_link_libraries(tarnwick-sim PRIVATE tw_server tw_warnings)
# The plugin is loaded at run time, not linked; make sure a build of the server brings it along.
add_dependencies(tarnwick-sim Tarnwick_sim)

# The settings of src/core/settings.h as JSON, for the scripts that write the README's table of
# settings and the bad configuration corpus from them (scripts/settings_table.py).
add_executable(tarnwick-settings sim/server/settings_main.cpp)
target_include_directories(tarnwick-settings PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(tarnwick-settings PRIVATE nlohmann_json::nlohmann_json tw_warnings)
