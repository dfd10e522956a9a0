# Dependencies and test running for the Windows cross build (cmake/mingw-w64.cmake).
#
# Include it right after project(), before any find_package, when cross-compiling for Windows:
#
#   if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_NAME STREQUAL "Windows")
#     include(cmake/windows_deps.cmake)
#   endif()
#
# It provides, all inside the build tree:
# - the header-only dependencies (spdlog, fmt, nlohmann/json, CLI11) copied into one include
#   folder, so the build machine's /usr/include, full of Linux headers, never reaches a Windows
#   compile. TW_SPDLOG_INCLUDE / TW_FMT_INCLUDE / TW_CLI11_INCLUDE point there (find_path keeps a preset value), and
#   find_package(nlohmann_json) and find_package(GTest) resolve to small package files written
#   here, so the rest of the build is the same as on Linux;
# - GoogleTest and GoogleMock built from the sources in /usr/src/googletest as static libraries:
#   GTest::gtest, GTest::gtest_main, GTest::gmock, GTest::gmock_main;
# - a wine prefix in the build tree (target tw_wineprefix), CMAKE_CROSSCOMPILING_EMULATOR set to
#   run programs under wine in it, tw_add_wine_test(target) to register a test program, and the
#   ctest fixture that keeps one wine server up for the whole test run (tw_wine_test_properties
#   puts any other test that uses wine in it);
# - every exe and DLL in one folder (bin/), where the Windows loader finds the DLLs;
# - links without a time stamp in the images (--no-insert-timestamp).
include_guard(GLOBAL)

if(NOT (CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_NAME STREQUAL "Windows"))
  message(FATAL_ERROR "windows_deps.cmake is for the Windows cross build "
                      "(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake)")
endif()

set(TW_WIN_HEADER_ROOT "/usr/include" CACHE PATH
    "Folder holding the spdlog, fmt and nlohmann header folders to stage for Windows")
set(TW_GOOGLETEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest source tree")
set(TW_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH
    "Wine prefix the Windows tests run in (about 700 MB, built once)")
set(TW_WINE_ENV "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-env.sh")
cmake_path(NORMAL_PATH TW_WINE_ENV)

# No time stamp in any image the build links (the linker would write the time of the link into
# each PE header), so that one commit always gives the same DLLs: the package is reproducible.
add_link_options(-Wl,--no-insert-timestamp)

if(NOT CMAKE_RUNTIME_OUTPUT_DIRECTORY)
  set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
endif()

# --- header-only dependencies ---------------------------------------------------------------
set(TW_WIN_DEPS_DIR "${CMAKE_BINARY_DIR}/win-deps")
set(TW_WIN_INCLUDE "${TW_WIN_DEPS_DIR}/include")
foreach(dep spdlog fmt nlohmann CLI)
  if(NOT IS_DIRECTORY "${TW_WIN_HEADER_ROOT}/${dep}")
    message(FATAL_ERROR "${TW_WIN_HEADER_ROOT}/${dep} is missing (install the -dev package)")
  endif()
  # Copies only what changed; a dependency's own files are all that lands in the folder.
  file(COPY "${TW_WIN_HEADER_ROOT}/${dep}" DESTINATION "${TW_WIN_INCLUDE}")
endforeach()
set(TW_SPDLOG_INCLUDE "${TW_WIN_INCLUDE}" CACHE PATH "spdlog headers (staged)" FORCE)
set(TW_FMT_INCLUDE "${TW_WIN_INCLUDE}" CACHE PATH "fmt headers (staged)" FORCE)
set(TW_CLI11_INCLUDE "${TW_WIN_INCLUDE}" CACHE PATH "CLI11 headers (staged)" FORCE)

# 3.11 keeps the version macros in detail/abi_macros.hpp, older releases in json.hpp.
set(_tw_json_version "")
foreach(header detail/abi_macros.hpp json.hpp)
  if(NOT _tw_json_version AND EXISTS "${TW_WIN_INCLUDE}/nlohmann/${header}")
    file(STRINGS "${TW_WIN_INCLUDE}/nlohmann/${header}" _tw_json_version
         REGEX "#define NLOHMANN_JSON_VERSION_(MAJOR|MINOR|PATCH) +[0-9]+")
  endif()
endforeach()
string(REGEX REPLACE ".*MAJOR +([0-9]+).*MINOR +([0-9]+).*PATCH +([0-9]+).*" "\\1.\\2.\\3"
       _tw_json_version "${_tw_json_version}")
if(NOT _tw_json_version MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "cannot read the nlohmann/json version from ${TW_WIN_INCLUDE}/nlohmann")
endif()
file(WRITE "${TW_WIN_DEPS_DIR}/nlohmann_json/nlohmann_jsonConfig.cmake" "\
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES \"${TW_WIN_INCLUDE}\")
endif()
")
file(WRITE "${TW_WIN_DEPS_DIR}/nlohmann_json/nlohmann_jsonConfigVersion.cmake" "\
set(PACKAGE_VERSION \"${_tw_json_version}\")
if(PACKAGE_FIND_VERSION VERSION_GREATER PACKAGE_VERSION)
  set(PACKAGE_VERSION_COMPATIBLE FALSE)
else()
  set(PACKAGE_VERSION_COMPATIBLE TRUE)
endif()
")
set(nlohmann_json_DIR "${TW_WIN_DEPS_DIR}/nlohmann_json" CACHE PATH "" FORCE)

# --- GoogleTest / GoogleMock -----------------------------------------------------------------
set(_tw_gt "${TW_GOOGLETEST_SOURCE}/googletest")
set(_tw_gm "${TW_GOOGLETEST_SOURCE}/googlemock")
if(NOT EXISTS "${_tw_gt}/src/gtest-all.cc" OR NOT EXISTS "${_tw_gm}/src/gmock-all.cc")
  message(FATAL_ERROR "GoogleTest sources not found in ${TW_GOOGLETEST_SOURCE} "
                      "(Debian package googletest)")
endif()
find_package(Threads REQUIRED)

function(_tw_gtest_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINK")
  add_library(tw_${name} STATIC ${arg_SOURCES})
  target_compile_features(tw_${name} PUBLIC cxx_std_14)
  target_include_directories(tw_${name} SYSTEM PUBLIC "${_tw_gt}/include" "${_tw_gm}/include")
  target_include_directories(tw_${name} PRIVATE "${_tw_gt}" "${_tw_gm}")
  target_link_libraries(tw_${name} PUBLIC ${arg_LINK})
  set_target_properties(tw_${name} PROPERTIES OUTPUT_NAME ${name}
                        ARCHIVE_OUTPUT_DIRECTORY "${TW_WIN_DEPS_DIR}/lib")
  add_library(GTest::${name} ALIAS tw_${name})
endfunction()
_tw_gtest_library(gtest SOURCES "${_tw_gt}/src/gtest-all.cc" LINK Threads::Threads)
_tw_gtest_library(gtest_main SOURCES "${_tw_gt}/src/gtest_main.cc" LINK tw_gtest)
_tw_gtest_library(gmock SOURCES "${_tw_gm}/src/gmock-all.cc" LINK tw_gtest)
_tw_gtest_library(gmock_main SOURCES "${_tw_gm}/src/gmock_main.cc" LINK tw_gmock)

# find_package(GTest) (FindGTest tries the package file first) then finds these targets.
file(WRITE "${TW_WIN_DEPS_DIR}/GTest/GTestConfig.cmake" "\
foreach(_t gtest gtest_main gmock gmock_main)
  if(NOT TARGET GTest::\${_t})
    set(GTest_FOUND FALSE)
    set(GTest_NOT_FOUND_MESSAGE \"windows_deps.cmake must be included before find_package(GTest)\")
  endif()
endforeach()
")
set(GTest_DIR "${TW_WIN_DEPS_DIR}/GTest" CACHE PATH "" FORCE)

# --- running under wine -------------------------------------------------------------------------
find_program(TW_WINE wine)
if(NOT TW_WINE)
  message(WARNING "wine not found: the Windows build works, its tests cannot run")
endif()

# Built once with the first build (about 15 s), so no test or test discovery pays for it; the
# script also rebuilds it on demand, under a lock, if it is deleted.
add_custom_command(
  OUTPUT "${TW_WINEPREFIX}/.tarnwick-ready"
  COMMAND "${TW_WINE_ENV}" "${TW_WINEPREFIX}"
  COMMENT "Preparing the wine prefix ${TW_WINEPREFIX}"
  VERBATIM)
add_custom_target(tw_wineprefix ALL DEPENDS "${TW_WINEPREFIX}/.tarnwick-ready")

# add_test() and gtest_discover_tests() run a target's program through this.
set(CMAKE_CROSSCOMPILING_EMULATOR "${TW_WINE_ENV};${TW_WINEPREFIX};--")

# One wine server for the whole test run: left to itself, wine shuts its server down whenever no
# program runs, and a test starting at that moment fails ("wine client error:0: recvmsg:
# Connection reset by peer") or waits seconds for a new one (docs/windows.md). wine_server_start
# runs before every test that uses wine (FIXTURES_REQUIRED tw_wine_server, set by
# tw_add_wine_test and tw_wine_test_properties) and wine_server_stop after the last of them, also
# under `ctest -R`. The start prepares the prefix as well, should it be missing.
add_test(NAME wine_server_start COMMAND "${TW_WINE_ENV}" "${TW_WINEPREFIX}" --start-server)
set_tests_properties(wine_server_start PROPERTIES
  FIXTURES_SETUP tw_wine_server TIMEOUT 300 LABELS wine)
add_test(NAME wine_server_stop COMMAND "${TW_WINE_ENV}" "${TW_WINEPREFIX}" --stop-server)
set_tests_properties(wine_server_stop PROPERTIES
  FIXTURES_CLEANUP tw_wine_server TIMEOUT 60 LABELS wine)

# Marks tests that run programs under wine: they start after the wine server and before its end.
#   tw_wine_test_properties(test-name... [TIMEOUT seconds])
function(tw_wine_test_properties)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "TIMEOUT" "")
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 300)
  endif()
  set_tests_properties(${arg_UNPARSED_ARGUMENTS} PROPERTIES
    TIMEOUT ${arg_TIMEOUT} LABELS wine FIXTURES_REQUIRED tw_wine_server)
endfunction()

# Registers the test program `target` as one test that runs under wine. The test passes when the
# program exits with 0; GoogleTest's own output says which case failed.
#   tw_add_wine_test(target [NAME test-name] [ARGS arg...] [TIMEOUT seconds])
function(tw_add_wine_test target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME;TIMEOUT" "ARGS")
  if(NOT arg_NAME)
    set(arg_NAME "${target}")
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 300)
  endif()
  add_dependencies(${target} tw_wineprefix)
  add_test(NAME ${arg_NAME}
           COMMAND "${TW_WINE_ENV}" "${TW_WINEPREFIX}" -- $<TARGET_FILE:${target}> ${arg_ARGS}
           WORKING_DIRECTORY "$<TARGET_FILE_DIR:${target}>")
  tw_wine_test_properties(${arg_NAME} TIMEOUT ${arg_TIMEOUT})
endfunction()
