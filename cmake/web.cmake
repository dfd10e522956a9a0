# The check in a browser page (dist/tarnwick-check.html), built with Emscripten from the sources
# of `tarnwick-sim check` and `classes`: the plugin's own config rules, the text room, the catalog,
# the check and lint, the two commands (sim/server/check_command.cpp, classes_command.cpp) and the
# page's entry points (sim/web). Nothing else of the tree is built here.

# Every object takes part in C++ exceptions: the plugin's reader and the check throw and catch
# them (the JSON library's errors, a file that cannot be read).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The catalog is compiled in as one string literal of some 70,000 characters. Clang's -Wpedantic,
# unlike GCC's, warns about a literal longer than the 65,536 the standard asks every compiler to
# take; clang itself takes any length.
target_compile_options(tw_warnings INTERFACE -Wno-overlength-strings)

# Debian's header-only libraries, through a folder that holds only them: the sysroot has its own
# C and C++ libraries, which /usr/include as a whole would shadow.
set(TW_WEB_INCLUDE ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${TW_WEB_INCLUDE})
foreach(library nlohmann fmt)
  find_path(TW_WEB_${library} ${library} PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
    REQUIRED)
  file(CREATE_LINK ${TW_WEB_${library}}/${library} ${TW_WEB_INCLUDE}/${library} SYMBOLIC)
endforeach()
# fmt's compiled part, as tw_spdlog holds it in the other builds; spdlog is not needed here.
add_library(tw_fmt STATIC src/host/fmt_compiled.cpp)
target_include_directories(tw_fmt SYSTEM PUBLIC ${TW_WEB_INCLUDE})
add_library(tw_thirdparty INTERFACE)
target_link_libraries(tw_thirdparty INTERFACE tw_fmt)

add_library(tw_plugin_rules STATIC ${TW_SHARED_RULE_SOURCES})
target_include_directories(tw_plugin_rules PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(tw_plugin_rules PUBLIC tw_thirdparty PRIVATE tw_warnings)

add_subdirectory(sim/text)
add_subdirectory(sim/catalog)
add_subdirectory(sim/check)
add_subdirectory(sim/web)
