// Loading shared libraries: dlopen on POSIX, LoadLibrary on Windows.
#ifndef TARNWICK_SIM_PLATFORM_LIBRARY_H_
#define TARNWICK_SIM_PLATFORM_LIBRARY_H_

#include <string>

namespace sim::platform {

// True where the system's loader runs a library's entry point itself: Windows calls DllMain
// inside LoadLibrary and FreeLibrary. Elsewhere whoever loads the library calls it.
#ifdef _WIN32
inline constexpr bool kLoaderRunsEntryPoint = true;
#else
inline constexpr bool kLoaderRunsEntryPoint = false;
#endif

struct OpenedLibrary {
  void* handle = nullptr;  // null when the library did not load
  // Where the loader runs the entry point: it ran, reported failure, and the loader has already
  // detached and unmapped the library.
  bool entry_point_failed = false;
  std::string error;  // why it did not load, for people (empty when entry_point_failed)
};

// Loads the library at `path` with all its symbols bound now, kept to itself (RTLD_LOCAL).
OpenedLibrary OpenLibrary(const std::string& path);
// The address of an exported symbol, or null.
void* LibrarySymbol(void* handle, const char* name);
// Drops the reference OpenLibrary took; the library is unmapped when none is left.
void CloseLibrary(void* handle);
// The handle of the library at `path` if it is loaded now, or null. Takes no reference: the
// handle stays valid only while someone else holds one. Windows finds a module by its file name,
// whatever path it was loaded by.
void* FindLoadedLibrary(const std::string& path);

}  // namespace sim::platform

#endif  // TARNWICK_SIM_PLATFORM_LIBRARY_H_
