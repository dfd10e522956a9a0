#include "sim/host/plugin_loader.h"

#include <filesystem>

#include "sim/host/host.h"
#include "src/host/dll_entry.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace sim {

namespace {

using EntryPoint = BOOL(WINAPI*)(HINSTANCE, DWORD, LPVOID);

#if !defined(_WIN32)
std::string LastDlError() {
  const char* message = dlerror();
  return message ? message : "unknown error";
}
#endif

}  // namespace

PluginLoader::~PluginLoader() {
  if (loaded()) Unload();
}

bool PluginLoader::Load(const std::string& path, std::string* error) {
  if (loaded()) {
    *error = "a plugin is already loaded";
    return false;
  }
  path_ = path;
  leftovers_.clear();
#if defined(_WIN32)
  // Windows runs the entry point itself. When attach reports FALSE, LoadLibrary has already run
  // detach and the library's teardown and unmapped it by the time it returns NULL.
  HMODULE module = LoadLibraryA(path.c_str());
  if (!module) {
    const DWORD code = GetLastError();
    if (code == ERROR_DLL_INIT_FAILED) {
      *error = "the plugin's attach reported failure (" + path + ")";
      AfterFailedAttach();
    } else {
      *error = "LoadLibrary failed for " + path + " (error " + std::to_string(code) + ")";
    }
    return false;
  }
  handle_ = module;
  return true;
#else
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    *error = "cannot load " + path + ": " + LastDlError();
    return false;
  }
  entry_ = dlsym(handle_, kEntryPointName);
  if (!entry_) {
    *error = std::string("no entry point ") + kEntryPointName + " in " + path;
    dlclose(handle_);
    handle_ = nullptr;
    return false;
  }
  const BOOL attached = reinterpret_cast<EntryPoint>(entry_)(handle_, DLL_PROCESS_ATTACH, nullptr);
  if (!attached) {
    *error = "the plugin's attach reported failure";
    Detach();
    Release();
    return false;
  }
  return true;
#endif
}

void PluginLoader::Unload() {
  if (!loaded()) return;
#if !defined(_WIN32)
  Detach();
#endif
  Release();
}

void PluginLoader::Detach() {
#if !defined(_WIN32)
  reinterpret_cast<EntryPoint>(entry_)(handle_, DLL_PROCESS_DETACH, nullptr);
#endif
}

void PluginLoader::Release() {
  Host& host = Host::Get();
#if defined(_WIN32)
  // FreeLibrary runs detach, then the library's static teardown, then unmaps it: the plugin's
  // formatters in the host's sinks must be replaced before, while their code is mapped.
  host.ResetSinkFormatters();
  FreeLibrary(static_cast<HMODULE>(handle_));
  CheckUnmapped();
#else
  // The plugin's logger set formatters into the host's sinks; replace them while the code that
  // destroys them is still mapped. Its static teardown may still log, through host formatters.
  host.ResetSinkFormatters();
  dlclose(handle_);
  if (void* still = dlopen(path_.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
    leftovers_.push_back("the library is still loaded after unload");
    dlclose(still);
  }
#endif
  handle_ = nullptr;
  entry_ = nullptr;
  CollectLeftovers();
}

#if defined(_WIN32)
void PluginLoader::AfterFailedAttach() {
  // The plugin's logger may have put its formatters into the host's sinks, and their code went
  // away inside LoadLibrary, before the host could take them back: drop them without running
  // their destructors.
  Host::Get().AbandonPluginFormatters();
  CheckUnmapped();
  CollectLeftovers();
}

void PluginLoader::CheckUnmapped() {
  // A loaded module is found by its file name, whatever path it was loaded by.
  const std::string name = std::filesystem::path(path_).filename().string();
  if (GetModuleHandleA(name.c_str())) {
    leftovers_.push_back("the library is still loaded after unload");
  }
}
#endif

void PluginLoader::CollectLeftovers() {
  Host& host = Host::Get();
  for (const auto& name : host.commands().ConsoleNames()) leftovers_.push_back("console command " + name);
  for (const auto& name : host.commands().RconNames()) leftovers_.push_back("RCON command " + name);
  for (const auto& id : host.commands().TimerIds()) leftovers_.push_back("timer callback " + id);
  if (!host.hooks().empty()) leftovers_.push_back("hooks still installed");
  if (!leftovers_.empty()) {
    for (const auto& line : leftovers_) host.Note("plugin unloaded but left behind: " + line);
    host.commands().Abandon();
  }
}

}  // namespace sim
