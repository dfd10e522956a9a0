// Loads a plugin library the way the Windows loader does: load it, run its entry point with
// attach (1); to unload, run the entry point with detach (0), then unload the library, which
// destroys its process-wide objects, newest first. An attach that reports failure is followed by
// detach and unload, as on Windows.
#ifndef TARNWICK_SIM_HOST_PLUGIN_LOADER_H_
#define TARNWICK_SIM_HOST_PLUGIN_LOADER_H_

#include <string>
#include <vector>

#include "src/host/host_export.h"

namespace sim {

class ARK_API PluginLoader {
 public:
  PluginLoader() = default;
  ~PluginLoader();
  PluginLoader(const PluginLoader&) = delete;
  PluginLoader& operator=(const PluginLoader&) = delete;

  // True when the library loaded and its attach succeeded. Otherwise `error` says why and nothing
  // stays loaded.
  bool Load(const std::string& path, std::string* error);
  // Detach and unload. Afterwards, anything the plugin left registered with the host is reported
  // by Leftovers() and abandoned (its code is gone).
  void Unload();
  bool loaded() const { return handle_ != nullptr; }

  // What the last unload found still registered, or the library still mapped, one line each.
  const std::vector<std::string>& leftovers() const { return leftovers_; }

 private:
  void Detach();
  void Release();
  // After an attach that failed inside the system's loader (Windows).
  void AfterFailedAttach();
  void CheckUnmapped();
  // Records what the plugin left registered with the host and abandons it.
  void CollectLeftovers();

  void* handle_ = nullptr;
  void* entry_ = nullptr;
  std::string path_;
  std::vector<std::string> leftovers_;
};

}  // namespace sim

#endif  // TARNWICK_SIM_HOST_PLUGIN_LOADER_H_
