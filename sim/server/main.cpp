// tarnwick-sim: the simulated dedicated server.
//
//   tarnwick-sim run SCENARIO.json [--server-dir DIR] [--report FILE]
//   tarnwick-sim serve [--server-dir DIR] [--creatures N] [--seed S] [--rcon-port P]
//                      [--rcon-password-file FILE] [--rcon-ban-seconds N]
//
// Exit status: 0 done, 1 the server could not run (folder, plugin library, port), 2 bad usage or
// a malformed scenario (nothing ran).
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/host/host.h"
#include "sim/server/report.h"
#include "sim/server/scenario.h"
#include "sim/server/scenario_runner.h"
#include "sim/server/serve.h"
#include "sim/server/server_folder.h"

namespace {

namespace tws = tarnwick::sim;

constexpr const char* kUsage =
    "usage:\n"
    "  tarnwick-sim run SCENARIO.json [--server-dir DIR] [--report FILE]\n"
    "  tarnwick-sim serve [--server-dir DIR] [--creatures N] [--seed S] [--rcon-port P]\n"
    "                     [--rcon-password-file FILE] [--rcon-ban-seconds N]\n"
    "RCON's admin password comes from TARNWICK_RCON_PASSWORD or --rcon-password-file;\n"
    "without one, RCON stays off. An address with 10 failed logins within 30 s is refused\n"
    "for --rcon-ban-seconds (default 60, at most 86400).\n";

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// "--name value" options; every name must be in `known`.
std::map<std::string, std::string> ParseOptions(const std::vector<std::string>& args,
                                                std::size_t first,
                                                const std::vector<std::string>& known) {
  std::map<std::string, std::string> options;
  for (std::size_t i = first; i < args.size(); ++i) {
    const std::string& name = args[i];
    if (std::find(known.begin(), known.end(), name) == known.end()) {
      throw UsageError("unknown option " + name);
    }
    if (i + 1 >= args.size()) throw UsageError(name + " needs a value");
    options[name] = args[++i];
  }
  return options;
}

std::uint64_t Number(const std::string& option, const std::string& text, std::uint64_t max) {
  std::size_t used = 0;
  std::uint64_t value = 0;
  try {
    value = std::stoull(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || text.empty() || text[0] == '-' || value > max) {
    throw UsageError(option + " must be a whole number from 0 to " + std::to_string(max));
  }
  return value;
}

int Run(const std::vector<std::string>& args, const char* argv0) {
  if (args.size() < 2 || args[1].rfind("--", 0) == 0) throw UsageError("run needs a scenario file");
  const auto options = ParseOptions(args, 2, {"--server-dir", "--report"});
  tws::Scenario scenario;
  try {
    scenario = tws::LoadScenario(args[1]);
  } catch (const tws::ScenarioError& error) {
    std::cerr << "tarnwick-sim: scenario refused, nothing ran: " << error.what() << "\n";
    return 2;
  }
  std::optional<std::filesystem::path> dir;
  if (options.count("--server-dir")) dir = options.at("--server-dir");
  tws::RunOptions run_options;
  run_options.scenario_name = args[1];
  run_options.plugin_library = tws::FindPluginLibrary(argv0);
  run_options.now = static_cast<std::int64_t>(std::time(nullptr));
  if (!std::filesystem::exists(run_options.plugin_library)) {
    std::cerr << "tarnwick-sim: no plugin library at " << run_options.plugin_library.string()
              << " (build it, or set TARNWICK_PLUGIN)\n";
    return 1;
  }
  tws::Report report;
  {
    tws::ServerFolder folder(dir);
    report = tws::RunScenario(scenario, folder, run_options);
    // The log file closes before the folder goes (Windows removes no open file).
    ::sim::Host::Get().CloseLogs();
  }
  tws::PrintSummary(report, std::cout);
  if (options.count("--report")) {
    std::ofstream out(options.at("--report"), std::ios::binary | std::ios::trunc);
    out << tws::ReportToJson(report).dump(2) << "\n";
    out.close();
    if (!out) {
      std::cerr << "tarnwick-sim: cannot write the report to " << options.at("--report") << "\n";
      return 1;
    }
    std::cout << "Report written to " << options.at("--report") << "\n";
  }
  return 0;
}

int Serve(const std::vector<std::string>& args, const char* argv0) {
  const auto options = ParseOptions(args, 1,
                                    {"--server-dir", "--creatures", "--seed", "--rcon-port",
                                     "--rcon-password-file", "--rcon-ban-seconds"});
  tws::ServeOptions serve;
  if (options.count("--server-dir")) serve.server_dir = options.at("--server-dir");
  if (options.count("--creatures")) {
    serve.creatures = Number("--creatures", options.at("--creatures"), 1'000'000);
  }
  if (options.count("--seed")) serve.seed = Number("--seed", options.at("--seed"), UINT64_MAX);
  if (options.count("--rcon-port")) {
    serve.rcon_port =
        static_cast<std::uint16_t>(Number("--rcon-port", options.at("--rcon-port"), 65535));
  }
  if (options.count("--rcon-password-file")) {
    serve.rcon_password_file = options.at("--rcon-password-file");
  }
  if (options.count("--rcon-ban-seconds")) {
    const std::string& text = options.at("--rcon-ban-seconds");
    serve.rcon_ban_seconds = static_cast<std::int64_t>(Number("--rcon-ban-seconds", text, 86400));
    if (serve.rcon_ban_seconds == 0) throw UsageError("--rcon-ban-seconds must be at least 1");
  }
  serve.plugin_library = tws::FindPluginLibrary(argv0);
  if (!std::filesystem::exists(serve.plugin_library)) {
    std::cerr << "tarnwick-sim: no plugin library at " << serve.plugin_library.string() << "\n";
    return 1;
  }
  return tws::Serve(serve);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (!args.empty() && args[0] == "run") return Run(args, argv[0]);
    if (!args.empty() && args[0] == "serve") return Serve(args, argv[0]);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
      std::cout << kUsage;
      return 0;
    }
    throw UsageError(args.empty() ? "no command given" : "unknown command " + args[0]);
  } catch (const UsageError& error) {
    std::cerr << "tarnwick-sim: " << error.what() << "\n" << kUsage;
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "tarnwick-sim: " << error.what() << "\n";
    return 1;
  }
}
