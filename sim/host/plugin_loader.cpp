#include "sim/host/plugin_loader.h"

#include "sim/host/host.h"
#include "sim/platform/library.h"
#include "src/host/dll_entry.h"

namespace sim {

namespace {

using EntryPoint = BOOL(WINAPI*)(HINSTANCE, DWORD, LPVOID);

BOOL CallEntryPoint(void* entry, void* module, DWORD reason) {
  return reinterpret_cast<EntryPoint>(entry)(static_cast<HINSTANCE>(module), reason, nullptr);
}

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
  const sim::platform::OpenedLibrary library = sim::platform::OpenLibrary(path);
  if (library.entry_point_failed) {
    // Windows runs the entry point itself. When attach reports FALSE, LoadLibrary has already run
    // detach and the library's teardown and unmapped it by the time it returns NULL.
    *error = "the plugin's attach reported failure (" + path + ")";
    AfterFailedAttach();
    return false;
  }
  if (!library.handle) {
    *error = library.error;
    return false;
  }
  handle_ = library.handle;
  if (platform::kLoaderRunsEntryPoint) return true;
  entry_ = sim::platform::LibrarySymbol(handle_, kEntryPointName);
  if (!entry_) {
    *error = std::string("no entry point ") + kEntryPointName + " in " + path;
    platform::CloseLibrary(handle_);
    handle_ = nullptr;
    return false;
  }
  const BOOL attached = CallEntryPoint(entry_, handle_, DLL_PROCESS_ATTACH);
  if (!attached) {
    *error = "the plugin's attach reported failure";
    Detach();
    Release();
    return false;
  }
  return true;
}

void PluginLoader::Unload() {
  if (!loaded()) return;
  // Where the system's loader runs the entry point, unloading the library runs detach.
  if (!platform::kLoaderRunsEntryPoint) Detach();
  Release();
}

void PluginLoader::Detach() { CallEntryPoint(entry_, handle_, DLL_PROCESS_DETACH); }

void PluginLoader::Release() {
  // The plugin's logger set formatters into the host's sinks; replace them while the code that
  // destroys them is still mapped. Its static teardown (and on Windows its detach, run by
  // FreeLibrary) may still log, through host formatters.
  Host::Get().ResetSinkFormatters();
  platform::CloseLibrary(handle_);
  CheckUnmapped();
  handle_ = nullptr;
  entry_ = nullptr;
  CollectLeftovers();
}

void PluginLoader::AfterFailedAttach() {
  // The plugin's logger may have put its formatters into the host's sinks, and their code went
  // away inside LoadLibrary, before the host could take them back: drop them without running
  // their destructors.
  Host::Get().AbandonPluginFormatters();
  CheckUnmapped();
  CollectLeftovers();
}

void PluginLoader::CheckUnmapped() {
  if (platform::FindLoadedLibrary(path_))
    leftovers_.push_back("the library is still loaded after unload");
}

void PluginLoader::CollectLeftovers() {
  Host& host = Host::Get();
  for (const auto& name : host.commands().ConsoleNames())
    leftovers_.push_back("console command " + name);
  for (const auto& name : host.commands().RconNames()) leftovers_.push_back("RCON command " + name);
  for (const auto& id : host.commands().TimerIds()) leftovers_.push_back("timer callback " + id);
  if (!host.hooks().empty()) leftovers_.push_back("hooks still installed");
  if (!leftovers_.empty()) {
    for (const auto& line : leftovers_) host.Note("plugin unloaded but left behind: " + line);
    host.commands().Abandon();
  }
}

}  // namespace sim
