# The plugin library and the simulated host it loads into.

set(TW_PLUGIN_SOURCES
  src/breeding/mating_gate.cpp
  src/core/config.cpp
  src/core/config_rules.cpp
  src/core/contain.cpp
  src/core/plugin_log.cpp
  src/core/repeat_guard.cpp
  src/core/string_set.cpp
  src/culling/begin_play_hook.cpp
  src/culling/blueprint_path.cpp
  src/culling/cull_check.cpp
  src/host/regular_file.cpp
  src/plugin/plugin.cpp
  src/plugin/reload_command.cpp
  src/plugin/server_chat.cpp
  src/timer/task_log.cpp
  src/timer/timer.cpp)

# Game types' helpers, compiled into every library that handles FStrings.
set(TW_HOST_TYPE_SOURCES
  src/host/bit_field.cpp
  src/host/fstring.cpp
  src/host/game_memory.cpp
  src/host/utf16.cpp)

# The simulated plugin host and game, one shared library, as the real host and game are to the
# plugin: it exports the host's services, and the plugin imports them.
add_library(tarnwick_host SHARED
  ${TW_HOST_TYPE_SOURCES}
  sim/game/allocator.cpp
  sim/game/game.cpp
  sim/game/game_functions.cpp
  sim/game/members.cpp
  sim/game/object_name.cpp
  sim/game/object_table.cpp
  sim/game/spatial_grid.cpp
  sim/host/clock.cpp
  sim/host/commands.cpp
  sim/host/hooks.cpp
  sim/host/host.cpp
  sim/host/log_sinks.cpp
  sim/host/plugin_loader.cpp
  sim/host/teardown_log.cpp)
target_include_directories(tarnwick_host PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(tarnwick_host PRIVATE TW_HOST_BUILD)
target_link_libraries(tarnwick_host PUBLIC tw_thirdparty PRIVATE tw_platform tw_warnings)
if(WIN32)
  # Its own DLL beside the plugin, named so that it is never taken for the real host's library.
  set_target_properties(tarnwick_host PROPERTIES PREFIX "" OUTPUT_NAME TarnwickHostSim)
endif()

# The plugin's code is compiled once, the way the plugin library needs it: hidden symbols and
# (ELF) no unique symbols, which keep a library from being unloaded. The product plugin, the
# simulation's plugin, the probe plugin and tw_plugin_core link the same objects; only the files
# that report their teardown in the probe build (TW_TEARDOWN_PROBE) are compiled a second time for
# it, and each library links one of the two clocks.
set(TW_PROBED_SOURCES src/core/config.cpp src/core/plugin_log.cpp src/timer/timer.cpp)
# The plugin's rules that tarnwick-sim uses as they are (TW_SHARED_RULE_SOURCES, in the top
# CMakeLists.txt) are compiled once, for the plugin libraries (as objects) and the simulator
# (tw_plugin_rules) alike.
set(TW_UNPROBED_SOURCES ${TW_PLUGIN_SOURCES} ${TW_HOST_TYPE_SOURCES})
list(REMOVE_ITEM TW_UNPROBED_SOURCES ${TW_PROBED_SOURCES} ${TW_SHARED_RULE_SOURCES})

function(tw_add_plugin_objects name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEFINES" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(NOT WIN32)
    target_compile_options(${name} PRIVATE -fno-gnu-unique)
  endif()
  target_compile_definitions(${name} PRIVATE ${ARG_DEFINES})
  target_link_libraries(${name} PRIVATE tarnwick_host tw_thirdparty tw_warnings)
endfunction()

tw_add_plugin_objects(tw_plugin_objects SOURCES ${TW_UNPROBED_SOURCES})
tw_add_plugin_objects(tw_plugin_rule_objects SOURCES ${TW_SHARED_RULE_SOURCES})
tw_add_plugin_objects(tw_plugin_probed_objects SOURCES ${TW_PROBED_SOURCES})
tw_add_plugin_objects(tw_plugin_probe_objects SOURCES ${TW_PROBED_SOURCES}
  DEFINES TW_TEARDOWN_PROBE)
tw_add_plugin_objects(tw_plugin_entry_objects SOURCES src/plugin/entry.cpp)
# The calendar clock (src/host/clock.h), one of two per library: the C runtime's, or the
# simulation's virtual clock, which the simulated host serves.
tw_add_plugin_objects(tw_clock_crt_objects SOURCES src/host/clock_crt.cpp)
tw_add_plugin_objects(tw_clock_virtual_objects SOURCES sim/host/clock_virtual.cpp)

# tw_add_plugin(NAME CLOCK crt|virtual OBJECTS ... [OUTPUT_NAME name] [OUTPUT_DIRECTORY dir]): the
# plugin library, loadable by the simulated loader, from the objects above and the clock named.
# Only the entry point is exported; everything else binds inside the library, spdlog's and fmt's
# copy (tw_spdlog) included. A PE DLL binds inside itself and must resolve every symbol at link
# time anyway, so the ELF flags have no Windows counterpart.
function(tw_add_plugin name)
  cmake_parse_arguments(ARG "" "CLOCK;OUTPUT_NAME;OUTPUT_DIRECTORY" "OBJECTS" ${ARGN})
  if(NOT ARG_CLOCK MATCHES "^(crt|virtual)$")
    message(FATAL_ERROR "tw_add_plugin(${name}): CLOCK must be crt or virtual, not '${ARG_CLOCK}'")
  endif()
  set(objects $<TARGET_OBJECTS:tw_plugin_entry_objects> $<TARGET_OBJECTS:tw_plugin_rule_objects>
    $<TARGET_OBJECTS:tw_clock_${ARG_CLOCK}_objects>)
  foreach(library IN LISTS ARG_OBJECTS)
    list(APPEND objects $<TARGET_OBJECTS:${library}>)
  endforeach()
  add_library(${name} SHARED ${objects})
  set_target_properties(${name} PROPERTIES PREFIX "" TW_CLOCK ${ARG_CLOCK})
  if(ARG_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME})
  endif()
  if(ARG_OUTPUT_DIRECTORY)
    set_target_properties(${name} PROPERTIES
      LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY}
      RUNTIME_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY}
      ARCHIVE_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY})
  endif()
  if(NOT WIN32)
    target_link_options(${name} PRIVATE -Wl,-z,defs -Wl,--exclude-libs,ALL)
  endif()
  target_link_libraries(${name} PRIVATE tarnwick_host tw_thirdparty tw_warnings)
endfunction()

# The product: the library shipped to admins (tw_package, cmake/windows.cmake), on the C runtime's
# clock. Built into product/, since the simulation's copy below has its file name.
tw_add_plugin(Tarnwick CLOCK crt OBJECTS tw_plugin_objects tw_plugin_probed_objects
  OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/product)
# The same plugin on the simulation's virtual clock, as tarnwick-sim and the tests load it, under
# the product's file name.
tw_add_plugin(Tarnwick_sim CLOCK virtual OBJECTS tw_plugin_objects tw_plugin_probed_objects
  OUTPUT_NAME Tarnwick)
# The simulation's plugin, reporting the destruction of its process-wide objects to the host.
tw_add_plugin(Tarnwick_probe CLOCK virtual OBJECTS tw_plugin_objects tw_plugin_probe_objects)

# The plugin's code as a static library, for tests that call its functions directly, on the
# simulation's clock.
add_library(tw_plugin_core STATIC $<TARGET_OBJECTS:tw_plugin_objects>
  $<TARGET_OBJECTS:tw_plugin_rule_objects> $<TARGET_OBJECTS:tw_plugin_probed_objects>
  $<TARGET_OBJECTS:tw_clock_virtual_objects>)
target_link_libraries(tw_plugin_core PUBLIC tarnwick_host tw_thirdparty PRIVATE tw_warnings)

# The benchmarks' literal baseline (bench/literal_plugin.*): the cull check and the mating gate
# written plainly over the static copy's configuration. The benchmarks measure the plugin against
# it, and literal_plugin_test checks that it decides as the plugin does, so the test build has it
# without the benchmarks. Linux only, as the benchmarks are.
if(NOT WIN32 AND (TW_BUILD_BENCH OR TW_BUILD_TESTS))
  add_library(tw_literal_plugin STATIC bench/literal_plugin.cpp)
  target_link_libraries(tw_literal_plugin PUBLIC tw_plugin_core PRIVATE tw_warnings)
endif()

# The plugin's shared rules (TW_SHARED_RULE_SOURCES) as a library of the very objects the plugin
# links, without the document or the host: the simulator's config check judges a file with the
# plugin's own code, reads its own input files the way the plugin opens config.json (only a
# regular file), and its per-class counts and config check show the blueprint path a creature
# class gets, the exact text an IgnoreDinos entry must hold.
add_library(tw_plugin_rules STATIC $<TARGET_OBJECTS:tw_plugin_rule_objects>)
target_include_directories(tw_plugin_rules PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(tw_plugin_rules PUBLIC nlohmann_json::nlohmann_json PRIVATE tw_warnings)

# The production clock, built on its own so that tests can exercise it.
add_library(tw_crt_clock STATIC src/host/clock_crt.cpp)
target_include_directories(tw_crt_clock PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(tw_crt_clock PRIVATE tw_warnings)
