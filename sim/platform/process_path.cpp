#include "sim/platform/process_path.h"

#ifdef _WIN32
#include <string>

#include "sim/platform/windows_lean.h"
#endif

#include <system_error>

namespace sim::platform {

#ifdef _WIN32

std::filesystem::path RunningExecutable() {
  // The buffer grows until the whole path fits: a cut path is returned with the full size.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

#else  // POSIX

std::filesystem::path RunningExecutable() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self;
}

#endif

}  // namespace sim::platform
