# How everything is compiled, set before the first target: the compiler cache, the amount of debug
# information, and whether warnings fail the build. CI (the Makefile, with CI=true) asks for
# line tables and warnings as errors; a developer's build keeps full debug information.

# ccache (Debian's, installed by `make deps`) whenever it is installed. A cold cache costs a few
# per cent; a warm one turns each compile of an unchanged file into a copy. The cache lives
# outside the tree (~/.cache/ccache), so a fresh clone in the same place finds it.
# A cache it cannot write fails every compile, so one compile is tried first: if it fails, the
# build goes on without ccache and says why.
option(TW_CCACHE "Compile through ccache when it is installed" ON)
if(TW_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(TW_CCACHE_PROGRAM ccache)
  if(TW_CCACHE_PROGRAM)
    set(_tw_probe "${CMAKE_BINARY_DIR}/CMakeFiles/ccache-probe")
    file(WRITE "${_tw_probe}/probe.cpp" "int main() { return 0; }\n")
    execute_process(
      COMMAND "${TW_CCACHE_PROGRAM}" "${CMAKE_CXX_COMPILER}" -c probe.cpp -o probe.o
      WORKING_DIRECTORY "${_tw_probe}"
      RESULT_VARIABLE _tw_probe_result
      OUTPUT_QUIET
      ERROR_VARIABLE _tw_probe_error)
    if(_tw_probe_result EQUAL 0)
      set(CMAKE_CXX_COMPILER_LAUNCHER "${TW_CCACHE_PROGRAM}")
    else()
      string(STRIP "${_tw_probe_error}" _tw_probe_error)
      message(WARNING "ccache cannot compile here, building without it: ${_tw_probe_error}")
    endif()
  endif()
endif()

# "full" keeps the build type's -g; "lines" keeps only line tables (-g1): backtraces and sanitizer
# reports still name function, file and line, the code is the same, and a compile takes about a
# third less time.
set(TW_DEBUG_INFO "full" CACHE STRING "Debug information with -g: full, or lines (line tables)")
set_property(CACHE TW_DEBUG_INFO PROPERTY STRINGS full lines)
if(TW_DEBUG_INFO STREQUAL "lines")
  add_compile_options(-g1)
elseif(NOT TW_DEBUG_INFO STREQUAL "full")
  message(FATAL_ERROR "TW_DEBUG_INFO must be full or lines, not ${TW_DEBUG_INFO}")
endif()

# Applies to our own code (tw_warnings), never to the libraries we build from their sources.
option(TW_WARNINGS_AS_ERRORS "Fail the build on any warning in our own code" OFF)

# Unity builds: each target's sources are compiled in batches of up to eight files, one
# translation unit a batch, so the heavy headers (GoogleTest, nlohmann/json, spdlog, CLI11) are
# parsed and their templates instantiated once a batch instead of once a file: the Linux build
# on two cores takes about half the time. Names at file scope (anonymous namespaces, statics) must
# therefore be unique within a target: a clash fails the build.
option(TW_UNITY_BUILD "Compile each target's sources in batches (unity build)" ON)
if(TW_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
endif()
