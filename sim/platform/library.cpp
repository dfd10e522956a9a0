/*
 * Opens, looks up, closes and finds shared libraries. On Windows it uses LoadLibrary,
 * GetProcAddress, FreeLibrary and GetModuleHandle, and on POSIX dlopen, dlsym and dlclose.
 * OpenLibrary fills an OpenedLibrary whose handle then goes to LibrarySymbol and CloseLibrary.
 * FindLoadedLibrary hands back a handle without holding a reference of its own.
 */
#include "sim/platform/library.h"

#ifdef _WIN32
#include <filesystem>

#include "sim/platform/windows_lean.h"
#else
#include <dlfcn.h>
#endif

namespace sim::platform {

#ifdef _WIN32

OpenedLibrary OpenLibrary(const std::string& path) {
  OpenedLibrary opened;
  opened.handle = LoadLibraryA(path.c_str());
  if (!opened.handle) {
    const DWORD code = GetLastError();
    // ERROR_DLL_INIT_FAILED means DllMain ran and returned failure; only the flag reports it, and
    // error stays empty.
    if (code == ERROR_DLL_INIT_FAILED) {
      opened.entry_point_failed = true;
    } else {
      opened.error = "LoadLibrary failed for " + path + " (error " + std::to_string(code) + ")";
    }
  }
  return opened;
}

void* LibrarySymbol(void* handle, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

void CloseLibrary(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }

void* FindLoadedLibrary(const std::string& path) {
  // Only the file name is passed, so a module loaded under that name from any folder is found.
  const std::string name = std::filesystem::path(path).filename().string();
  return GetModuleHandleA(name.c_str());
}

#else  // POSIX

OpenedLibrary OpenLibrary(const std::string& path) {
  OpenedLibrary opened;
  opened.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!opened.handle) {
    // dlerror may return null, so a fixed text stands in and the concatenation never reads a null
    // pointer.
    const char* message = dlerror();
    opened.error = "cannot load " + path + ": " + (message ? message : "unknown error");
  }
  return opened;
}

void* LibrarySymbol(void* handle, const char* name) { return dlsym(handle, name); }

void CloseLibrary(void* handle) { dlclose(handle); }

void* FindLoadedLibrary(const std::string& path) {
  // RTLD_NOLOAD takes a reference only if the library is loaded; drop it at once.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle;
}

#endif

}  // namespace sim::platform
