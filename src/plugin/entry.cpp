// The library's entry point. Attach runs Load and detach runs Unload; a failure never leaves the
// entry point: it is logged once, and a failed attach is reported to the loader as FALSE.
#include "src/core/contain.h"
#include "src/host/dll_entry.h"
#include "src/plugin/plugin.h"

namespace {

constexpr tarnwick::Failure kLoadFailed{"Load failed: ", "Load failed with an unknown error"};
constexpr tarnwick::Failure kUnloadFailed{"Unload failed: ", "Unload failed with an unknown error"};

}  // namespace

TW_ENTRY_EXPORT BOOL WINAPI DllMain(HINSTANCE /*module*/, DWORD reason, LPVOID /*reserved*/) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      return tarnwick::Contain(kLoadFailed, &Load) ? TRUE : FALSE;
    case DLL_PROCESS_DETACH:
      tarnwick::Contain(kUnloadFailed, &Unload);
      return TRUE;
    default:
      return TRUE;
  }
}
