#include "sim/session/server_folder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

#include "sim/platform/process_path.h"

namespace sim::session {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPluginFileName = TW_PLUGIN_FILE_NAME;
// The file that marks a folder as one tarnwick-sim laid out, and says so to whoever finds it.
// A folder that held an admin's config.json when tarnwick-sim first used it says so in it too:
// that file is never replaced or removed.
constexpr const char* kMarkerName = "tarnwick-sim-server-folder.txt";
constexpr const char* kMarkerText =
    "This folder is a server folder of tarnwick-sim, the Tarnwick simulator. tarnwick-sim puts\n"
    "its own copy of the plugin library here, and the config.json of a run's scenario.\n";
constexpr const char* kKeepsConfig =
    "It keeps the config.json it found here: tarnwick-sim never replaces or removes it.\n";

bool HoldsFiles(const fs::path& root) {
  std::error_code error;
  if (!fs::exists(root, error)) return false;
  if (!fs::is_directory(root, error)) {
    throw std::runtime_error("the server folder " + root.string() + " is not a folder");
  }
  return !fs::is_empty(root, error);
}

std::string MarkerOf(const fs::path& root) {
  std::ifstream in(root / kMarkerName, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
    Adopt();
  } else {
    root_ = FreshTemporaryFolder();
    temporary_ = true;
  }
  fs::create_directories(plugin_dir());
  fs::create_directories(root_ / "ArkApi" / "logs");
  if (!fs::exists(root_ / kMarkerName)) {
    std::ofstream marker(root_ / kMarkerName, std::ios::binary);
    marker << kMarkerText << (keeps_config_ ? kKeepsConfig : "");
    if (!marker) throw std::runtime_error("cannot write " + (root_ / kMarkerName).string());
  }
}

void ServerFolder::Adopt() {
  std::error_code error;
  if (fs::exists(root_ / kMarkerName, error)) {
    keeps_config_ = MarkerOf(root_).find(kKeepsConfig) != std::string::npos;
    return;
  }
  if (!HoldsFiles(root_)) return;
  // Files, but not laid out by tarnwick-sim: an admin's folder, a real server's, say.
  if (fs::exists(plugin_dir() / kPluginFileName, error)) {
    throw std::runtime_error("the server folder " + root_.string() + " holds a plugin library (" +
                             (plugin_dir() / kPluginFileName).string() +
                             ") that tarnwick-sim did not put there, a real server's? tarnwick-sim "
                             "puts its own copy in its folder: give a new or empty folder");
  }
  keeps_config_ = HasConfig();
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

void ServerFolder::RefuseToReplaceTheAdminsConfig() const {
  if (!keeps_config_ || !HasConfig()) return;
  throw std::runtime_error(config_path().string() +
                           " is the config.json this server folder held when tarnwick-sim first "
                           "used it, which it never replaces or removes; give a new folder, or "
                           "run without a config of the scenario's own to use that file");
}

void ServerFolder::WriteConfig(const std::string& text) const {
  RefuseToReplaceTheAdminsConfig();
  std::ofstream out(config_path(), std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) throw std::runtime_error("cannot write " + config_path().string());
}

void ServerFolder::RemoveConfig() const {
  RefuseToReplaceTheAdminsConfig();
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

}  // namespace sim::session
