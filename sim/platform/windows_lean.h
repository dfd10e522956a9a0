// <windows.h> without its rarely used parts and without its min and max macros. Windows only.
#ifndef TARNWICK_SIM_PLATFORM_WINDOWS_LEAN_H_
#define TARNWICK_SIM_PLATFORM_WINDOWS_LEAN_H_

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#endif  // TARNWICK_SIM_PLATFORM_WINDOWS_LEAN_H_
