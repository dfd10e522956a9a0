/*
 * Looks up an already loaded library and, when found, its entry point by kEntryPointName. When the
 * library is not loaded, both members stay null.
 */
#include "tests/support/loaded_library.h"

#include "sim/platform/library.h"

namespace tw_test {

LoadedEntry FindLoadedEntry(const char* path) {
  LoadedEntry found;
  void* module = sim::platform::FindLoadedLibrary(path);
  if (!module) return found;
  found.module = static_cast<HINSTANCE>(module);
  found.entry = reinterpret_cast<EntryPoint>(sim::platform::LibrarySymbol(module, kEntryPointName));
  return found;
}

}  // namespace tw_test
