# libFuzzer targets for the configuration file and for the blueprint path with its UTF-16
# conversion (the RCON decoder's target is in fuzz_rcon.cmake). libFuzzer ships with clang only.
# The code under test is compiled into each target, so that it carries the coverage
# instrumentation; the simulated host and game come from tarnwick_host.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  function(tw_add_fuzzer name)
    add_executable(${name} ${ARGN})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -g)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE tarnwick_host tw_thirdparty tw_warnings)
  endfunction()

  tw_add_fuzzer(config_fuzz
    ${PROJECT_SOURCE_DIR}/fuzz/config_fuzz.cpp
    ${PROJECT_SOURCE_DIR}/src/core/config.cpp
    ${PROJECT_SOURCE_DIR}/src/core/config_rules.cpp
    ${PROJECT_SOURCE_DIR}/src/core/string_set.cpp
    ${PROJECT_SOURCE_DIR}/src/host/regular_file.cpp)
  tw_add_fuzzer(blueprint_fuzz
    ${PROJECT_SOURCE_DIR}/fuzz/blueprint_fuzz.cpp
    ${PROJECT_SOURCE_DIR}/src/core/config.cpp
    ${PROJECT_SOURCE_DIR}/src/core/config_rules.cpp
    ${PROJECT_SOURCE_DIR}/src/core/string_set.cpp
    ${PROJECT_SOURCE_DIR}/src/host/regular_file.cpp
    ${PROJECT_SOURCE_DIR}/src/culling/blueprint_path.cpp
    ${PROJECT_SOURCE_DIR}/src/culling/cull_check.cpp
    ${PROJECT_SOURCE_DIR}/src/host/fstring.cpp
    ${PROJECT_SOURCE_DIR}/src/host/utf16.cpp)
endif()
