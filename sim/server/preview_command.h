// `tarnwick-sim preview CONFIG`: what the admin's config does, on a built-in world (see
// preview_world.h) played through the real plugin with the config in force for the whole run.
#ifndef TARNWICK_SIM_SERVER_PREVIEW_COMMAND_H_
#define TARNWICK_SIM_SERVER_PREVIEW_COMMAND_H_

#include <filesystem>
#include <optional>
#include <string>

namespace sim::server {

struct PreviewArguments {
  std::string config;
  std::optional<std::filesystem::path> report;  // the run's JSON report
  std::optional<std::filesystem::path> html;    // the run as a page
  std::filesystem::path plugin_library;
};

// Prints the config's check, then per class what becomes of a wild baby, a wild adult and a tamed
// baby and when, then the matings of an egg-laying pair. Exit status as `run`'s: 0 ran with the
// plugin loaded, 1 the server could not run or an output could not be written, 2 an unreadable
// config file or an output that is not a regular file, 3 the plugin did not load, 130 or 143
// stopped by SIGINT or SIGTERM.
int RunPreviewCommand(const PreviewArguments& arguments);

}  // namespace sim::server

#endif  // TARNWICK_SIM_SERVER_PREVIEW_COMMAND_H_
