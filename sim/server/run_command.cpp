#include "sim/server/run_command.h"

#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>

#include "sim/host/host.h"
#include "sim/server/report.h"
#include "sim/server/scenario.h"
#include "sim/server/scenario_runner.h"
#include "sim/server/server_folder.h"

namespace tarnwick::sim {

namespace {

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

}  // namespace

int RunCommand(const RunArguments& arguments) {
  Scenario scenario;
  try {
    scenario = LoadScenario(arguments.scenario);
  } catch (const ScenarioError& error) {
    std::cerr << "tarnwick-sim: scenario refused, nothing ran: " << error.what() << "\n";
    return 2;
  }
  RunOptions options;
  options.scenario_name = arguments.scenario;
  options.plugin_library = arguments.plugin_library;
  options.now = static_cast<std::int64_t>(std::time(nullptr));
  if (arguments.config) {
    options.config_text = ReadWholeFile(*arguments.config);
    if (!options.config_text) {
      std::cerr << "tarnwick-sim: cannot read the config file " << arguments.config->string()
                << ", nothing ran\n";
      return 2;
    }
    options.config_origin = "--config " + arguments.config->string();
  }
  if (!std::filesystem::exists(options.plugin_library)) {
    std::cerr << "tarnwick-sim: no plugin library at " << options.plugin_library.string()
              << " (build it, or set TARNWICK_PLUGIN)\n";
    return 1;
  }
  Report report;
  {
    ServerFolder folder(arguments.server_dir);
    report = RunScenario(scenario, folder, options);
    // The log file closes before the folder goes (Windows removes no open file).
    ::sim::Host::Get().CloseLogs();
  }
  PrintSummary(report, std::cout);
  if (arguments.report) {
    std::ofstream out(*arguments.report, std::ios::binary | std::ios::trunc);
    out << ReportToJson(report).dump(2) << "\n";
    out.close();
    if (!out) {
      std::cerr << "tarnwick-sim: cannot write the report to " << arguments.report->string()
                << "\n";
      return 1;
    }
    std::cout << "Report written to " << arguments.report->string() << "\n";
  }
  if (!report.plugin_loaded) {
    std::cout.flush();
    std::cerr << "tarnwick-sim: the plugin did not load: " << report.plugin_headline << "\n";
    return 3;
  }
  return 0;
}

}  // namespace tarnwick::sim
