// `tarnwick-sim preview CONFIG`: what the admin's config does, on a built-in world (see
// preview_world.h) played through the real plugin with the config in force for the whole run.
#ifndef TARNWICK_SIM_SERVER_PREVIEW_COMMAND_H_
#define TARNWICK_SIM_SERVER_PREVIEW_COMMAND_H_

#include <filesystem>
#include <optional>
#include <string>

#include "sim/server/exit_status.h"

namespace sim::server {

struct PreviewArguments {
  std::string config;
  std::optional<std::filesystem::path> report;  // the run's JSON report
  std::optional<std::filesystem::path> html;    // the run as a page
  std::filesystem::path plugin_library;
};

// Prints the config's check, then per class what becomes of a wild baby, a wild adult and a tamed
// baby and when, then the matings of an egg-laying pair. Exit status as `run`'s: kOk ran with the
// plugin loaded, kFailed the server could not run or an output could not be written, kUsage an
// unreadable config file or an output that is not a regular file, kPluginNotLoaded the plugin did
// not load, kInterrupted or kTerminated stopped by SIGINT or SIGTERM.
ExitStatus RunPreviewCommand(const PreviewArguments& arguments);

}  // namespace sim::server

#endif  // TARNWICK_SIM_SERVER_PREVIEW_COMMAND_H_
