// The library entry point's types. On Windows they are the system's; elsewhere the simulated
// loader calls an exported DllMain with the same reason codes. The Windows loader reaches DllMain
// through the DLL's own entry code, not by name; it is exported there as well, as the one export
// of the plugin, so that a host (or a test) can find it in a loaded module.
#ifndef TARNWICK_SRC_HOST_DLL_ENTRY_H_
#define TARNWICK_SRC_HOST_DLL_ENTRY_H_

#if defined(_WIN32)
#include <windows.h>
#define TW_ENTRY_EXPORT extern "C" __declspec(dllexport)
#else
using BOOL = int;
using DWORD = unsigned long;
using HINSTANCE = void*;
using LPVOID = void*;
#define WINAPI
#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif
inline constexpr DWORD DLL_PROCESS_DETACH = 0;
inline constexpr DWORD DLL_PROCESS_ATTACH = 1;
inline constexpr DWORD DLL_THREAD_ATTACH = 2;
inline constexpr DWORD DLL_THREAD_DETACH = 3;
#define TW_ENTRY_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// The name the loader looks the entry point up by.
inline constexpr const char* kEntryPointName = "DllMain";

#endif  // TARNWICK_SRC_HOST_DLL_ENTRY_H_
