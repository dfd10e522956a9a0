#include "sim/session/server_folder.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

#include "sim/platform/process_path.h"

namespace sim::server {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPluginFileName = TW_PLUGIN_FILE_NAME;

fs::path FreshTemporaryFolder() {
  std::random_device entropy;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate =
        fs::temp_directory_path() / ("tarnwick-sim-" + std::to_string(entropy() % 100000000));
    // create_directory reports false when the folder already existed: someone else's.
    if (fs::create_directory(candidate)) return candidate;
  }
  throw std::runtime_error("cannot create a temporary server folder");
}

}  // namespace

ServerFolder::ServerFolder(const std::optional<fs::path>& dir) {
  if (dir) {
    root_ = fs::absolute(*dir);
  } else {
    root_ = FreshTemporaryFolder();
    temporary_ = true;
  }
  fs::create_directories(plugin_dir());
  fs::create_directories(root_ / "ArkApi" / "logs");
}

ServerFolder::~ServerFolder() {
  if (!temporary_) return;
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

fs::path ServerFolder::plugin_dir() const { return root_ / "ArkApi" / "Plugins" / "Tarnwick"; }

fs::path ServerFolder::config_path() const { return plugin_dir() / "config.json"; }

fs::path ServerFolder::readings_dir() const { return root_ / "config-as-read"; }

fs::path ServerFolder::InstallPlugin(const fs::path& library) const {
  const fs::path target = plugin_dir() / library.filename();
  // Remove first: overwriting in place would change the pages of a copy some other process
  // still has mapped.
  std::error_code ignored;
  fs::remove(target, ignored);
  fs::copy_file(library, target);
  return target;
}

bool ServerFolder::HasConfig() const {
  // Anything there counts, a link to nothing or a loop of links too: it is the admin's, and
  // writing through it would put a file wherever the link points.
  std::error_code error;
  return fs::symlink_status(config_path(), error).type() != fs::file_type::not_found;
}

void ServerFolder::WriteConfig(const std::string& text) const {
  std::ofstream out(config_path(), std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) throw std::runtime_error("cannot write " + config_path().string());
}

void ServerFolder::RemoveConfig() const {
  std::error_code ignored;
  fs::remove(config_path(), ignored);
}

fs::path FindPluginLibrary(const char* argv0) {
  if (const char* from_env = std::getenv("TARNWICK_PLUGIN"); from_env && *from_env) {
    return from_env;
  }
  fs::path self = platform::RunningExecutable();
  if (self.empty()) self = fs::absolute(argv0);
  return self.parent_path() / kPluginFileName;
}

}  // namespace sim::server
