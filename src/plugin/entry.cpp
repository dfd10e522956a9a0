// The library's entry point. Attach runs Load and detach runs Unload; a failure never leaves the
// entry point: it is logged once, and a failed attach is reported to the loader as FALSE.
#include <exception>
#include <string>

#include "src/core/plugin_log.h"
#include "src/host/dll_entry.h"
#include "src/plugin/plugin.h"

namespace {

template <class Step>
bool Contained(const char* what, Step step) {
  try {
    step();
    return true;
  } catch (const std::exception& error) {
    Tarnwick::LogCritical(std::string(what) + " failed: " + error.what());
  } catch (...) {
    Tarnwick::LogCritical(std::string(what) + " failed with an unknown error");
  }
  return false;
}

}  // namespace

TW_ENTRY_EXPORT BOOL WINAPI DllMain(HINSTANCE /*module*/, DWORD reason, LPVOID /*reserved*/) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      return Contained("Load", &Load) ? TRUE : FALSE;
    case DLL_PROCESS_DETACH:
      Contained("Unload", &Unload);
      return TRUE;
    default:
      return TRUE;
  }
}
