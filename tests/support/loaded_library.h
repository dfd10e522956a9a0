// The entry point of a plugin library the simulated loader has loaded, found the system's way, so
// that a test can call it as the system's loader would.
#ifndef TARNWICK_TESTS_SUPPORT_LOADED_LIBRARY_H_
#define TARNWICK_TESTS_SUPPORT_LOADED_LIBRARY_H_

#include "src/host/dll_entry.h"

namespace tw_test {

using EntryPoint = BOOL(WINAPI*)(HINSTANCE, DWORD, LPVOID);

struct LoadedEntry {
  HINSTANCE module = nullptr;  // null when the library is not loaded
  EntryPoint entry = nullptr;  // null when it has no entry point
};

// Takes no reference: both stay valid while the loader keeps the library loaded.
LoadedEntry FindLoadedEntry(const char* path);

}  // namespace tw_test

#endif  // TARNWICK_TESTS_SUPPORT_LOADED_LIBRARY_H_
