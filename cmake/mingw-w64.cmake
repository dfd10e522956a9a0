# Cross toolchain for the Windows build of the plugin: x86_64 mingw-w64 with the posix thread
# model (std::thread, std::mutex and call_once come from winpthread).
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
#
# Every binary links libgcc, libstdc++ and winpthread statically, so a DLL or exe imports only
# Windows' own DLLs (KERNEL32.dll, msvcrt.dll) and loads on a bare Windows or wine. Each DLL then
# owns a private copy of the C++ runtime: objects may cross a DLL boundary only through virtual
# calls, and an exception thrown in one DLL can still be caught in another (SEH unwinding, type
# matching by name); see docs/windows.md.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TW_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TW_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TW_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TW_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${TW_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${TW_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# Search headers and libraries only in the mingw sysroot, never in the build machine's /usr:
# Linux headers under /usr/include must not leak into a Windows compile. Header-only
# dependencies are staged into the build tree by cmake/windows_deps.cmake instead.
set(CMAKE_FIND_ROOT_PATH /usr/${TW_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -static makes the linker pick libgcc, libstdc++ and libwinpthread archives; the Windows
# system libraries are import libraries and stay DLL imports. Import libraries of our own DLLs
# are linked by full path (CMake does that for targets), which -static does not affect.
set(TW_MINGW_STATIC_RUNTIME "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${TW_MINGW_STATIC_RUNTIME}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${TW_MINGW_STATIC_RUNTIME}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${TW_MINGW_STATIC_RUNTIME}")
