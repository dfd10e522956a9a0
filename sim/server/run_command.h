// `tarnwick-sim run`: plays a scenario, prints the summary, writes the JSON report.
#ifndef TARNWICK_SIM_SERVER_RUN_COMMAND_H_
#define TARNWICK_SIM_SERVER_RUN_COMMAND_H_

#include <filesystem>
#include <optional>
#include <string>

namespace sim::server {

struct RunArguments {
  std::string scenario;
  std::optional<std::filesystem::path> server_dir;
  std::optional<std::filesystem::path> report;
  std::optional<std::filesystem::path> html;    // the report as a page with charts
  std::optional<std::filesystem::path> config;  // used as config.json in place of the scenario's
  std::filesystem::path plugin_library;
};

// Exit status: 0 the scenario ran with the plugin loaded; 1 the server could not run (no plugin
// library, folder, report not written); 2 a malformed scenario or an unreadable --config file
// (nothing ran); 3 the scenario ran but the plugin did not load. A report or page that cannot be
// written is 1, after the other one was written.
int RunCommand(const RunArguments& arguments);

}  // namespace sim::server

#endif  // TARNWICK_SIM_SERVER_RUN_COMMAND_H_
