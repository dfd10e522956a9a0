#include "sim/server/cli.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <iostream>
#include <string>
#include <vector>

#include "sim/check/config_lint.h"
#include "sim/server/check_command.h"
#include "sim/server/classes_command.h"
#include "sim/server/preview_command.h"
#include "sim/server/run_command.h"
#include "sim/server/serve.h"
#include "sim/session/server_folder.h"

namespace sim::server {

namespace {

constexpr const char* kProgram = "tarnwick-sim";
constexpr const char* kMore = "More: docs/simulator.md\n";
constexpr std::array<const char*, 5> kCommands = {"check", "classes", "preview", "run", "serve"};

std::string CommandList() { return fmt::format("{}", fmt::join(kCommands, ", ")); }

void UsageHint(std::ostream& err) {
  err << "Run '" << kProgram << " --help' or '" << kProgram << " COMMAND --help' for usage.\n";
}

// A first argument that is no option and no command: the nearest command, if one is close.
bool RefuseUnknownCommand(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') return false;
  const std::string given = argv[1];
  if (std::find(kCommands.begin(), kCommands.end(), given) != kCommands.end()) return false;
  const char* nearest =
      *std::min_element(kCommands.begin(), kCommands.end(), [&given](const char* a, const char* b) {
        return check::EditDistance(given, a) < check::EditDistance(given, b);
      });
  std::cerr << kProgram << ": unknown command \"" << given << "\"";
  if (check::EditDistance(given, nearest) <= 2 || std::string(nearest).rfind(given, 0) == 0) {
    std::cerr << "; did you mean \"" << nearest << "\"?\n";
  } else {
    std::cerr << "; the commands are " << CommandList() << "\n";
  }
  UsageHint(std::cerr);
  return true;
}

// The files `check` judges, and how strictly.
struct CheckArguments {
  std::vector<std::string> files;
  bool strict = false;
  bool json = false;
};

// `check`, with every option of it.
CLI::App* AddCheckCommand(CLI::App& app, CheckArguments& a) {
  CLI::App* check = app.add_subcommand("check",
                                       "Judge a config.json (or several) as the plugin does (the "
                                       "code tw.reload runs), then lint it");
  check->add_option("CONFIG", a.files, "The config.json files to check; - reads standard input")
      ->required();
  check->add_flag("--strict", a.strict, "Exit 1 on any warning, too");
  check->add_flag("--json", a.json,
                  "Print one JSON document: each file's verdict, problems, warnings, notes and the "
                  "IgnoreDinos entries offered, for scripts");
  check->footer(
      "Exit status, the worst over all files: 0 accepted (warnings are printed), 1 the plugin "
      "would refuse it (or a warning under --strict, or the output could not be written), 2 bad "
      "command line or unreadable file.\n" +
      std::string(kMore));
  return check;
}

// The words `classes` looks for, and its output.
struct ClassesArguments {
  std::vector<std::string> words;
  bool json = false;
};

CLI::App* AddClassesCommand(CLI::App& app, ClassesArguments& a) {
  CLI::App* classes = app.add_subcommand(
      "classes",
      "Find the game's creatures by words of their name or path: each one's maps and the "
      "IgnoreDinos entry that spares it");
  classes->add_option("WORDS", a.words,
                      "Words each creature's name or class path must hold (letter case aside); "
                      "none lists every creature of the catalog");
  classes->add_flag("--json", a.json, "Print one JSON document, for scripts");
  classes->footer("Exit status: 0 one or more found, 1 none found (or the output could not be "
                  "written), 2 bad command line.\n" +
                  std::string(kMore));
  return classes;
}

CLI::App* AddPreviewCommand(CLI::App& app, PreviewArguments& a) {
  CLI::App* preview = app.add_subcommand(
      "preview",
      "Show what a config.json does: a built-in world (wild babies, adults and tamed creatures of "
      "every class the config names and of common ones, an egg-laying pair with eggs around it) "
      "played through the plugin with the config in force all along");
  preview->add_option("CONFIG", a.config, "The config.json to preview")->required();
  preview->add_option("--report", a.report, "Write the run's JSON report to this file");
  preview->add_option("--html", a.html, "Write the run as an HTML page to this file");
  preview->footer(
      "Exit status: 0 ran with the plugin loaded, 1 the server could not run or an output could "
      "not be written, 2 bad command line, unreadable config file or a --report or --html that "
      "is not a regular file, 3 the plugin did not load, 130 or 143 stopped by SIGINT or "
      "SIGTERM.\n" +
      std::string(kMore));
  return preview;
}

// `run`, with every option of it.
CLI::App* AddRunCommand(CLI::App& app, RunArguments& a) {
  CLI::App* run_command = app.add_subcommand(
      "run", "Play a scenario on a virtual clock against the plugin and print what happened");
  CLI::App& run = *run_command;
  run.add_option("SCENARIO", a.scenario, "The scenario file (JSON)")->required();
  run.add_option("--server-dir", a.server_dir,
                 "Server folder, created if missing and kept (default: a temporary one, removed "
                 "afterwards)");
  run.add_option("--report", a.report, "Write the JSON report to this file");
  run.add_option("--html", a.html,
                 "Write the report as an HTML page with charts to this file (self-contained: "
                 "open it in any browser)");
  run.add_option("--config", a.config,
                 "Use this file as the plugin's config.json, in place of the scenario's config");
  run.footer(
      "Exit status: 0 ran with the plugin loaded, 1 the server could not run or the summary, "
      "report or page could not be written, 2 bad command line, malformed scenario, unreadable "
      "--config file or a --report or --html that is not a regular file, 3 the plugin did not "
      "load, 130 or 143 stopped by SIGINT or SIGTERM (nothing written, a temporary server folder "
      "removed).\n" +
      std::string(kMore));
  return run_command;
}

// The shortest delay cap: 192 logins wait at once at most (the share of RCON connections that
// have not logged in), so a cap of 4 s keeps any source to 192 answered guesses every 4 s, about
// 2,900 a minute, while an admin behind 1,000 guessers that stay connected waits about 21 s.
constexpr std::int64_t kMinLoginDelayCap = 4;

// Every option of `serve`, in one place. The port goes through `rcon_port` so that a value out
// of range is refused with the range, not as a failed conversion. `old_ban` receives the value of
// --rcon-ban-seconds, an option of earlier versions that is taken and ignored with a warning, so
// that an old script still starts the server.
void AddServeOptions(CLI::App& serve, ServeOptions& options, unsigned& rcon_port,
                     std::string& old_ban) {
  rcon_port = options.rcon_port;
  serve.add_option("--server-dir", options.server_dir,
                   "Server folder, created if missing and kept (default: a temporary one, "
                   "removed at exit)");
  serve.add_option("--creatures", options.creatures, "Population size to keep the world near")
      ->capture_default_str()
      ->check(CLI::Range(std::size_t{0}, std::size_t{1'000'000}));
  serve.add_option("--seed", options.seed, "Seed of the population (default: from the clock)");
  serve.add_option("--rcon-port", rcon_port, "RCON port on 127.0.0.1; 0 picks a free one")
      ->capture_default_str()
      ->check(CLI::Range(0u, 65535u));
  serve.add_option("--rcon-password-file", options.rcon_password_file,
                   "File whose first line is RCON's admin password (else "
                   "TARNWICK_RCON_PASSWORD; without one, RCON stays off)");
  serve
      .add_option("--rcon-login-delay-cap", options.rcon_login_delay_cap_seconds,
                  "After failed RCON logins, each further login from the same source (all of "
                  "loopback is one) is answered after a delay that doubles from 0.25 s up to "
                  "this many seconds; the right password is answered within it once read. At "
                  "most 192 logins wait at once, so a source gets at most 192 answers per delay "
                  "(about 2,900 a minute at 4 s)")
      ->capture_default_str()
      ->check(CLI::Range(kMinLoginDelayCap, std::int64_t{60}));
  serve.add_option("--rcon-ban-seconds", old_ban)->group("");  // hidden: see kOldBanWarning
}

constexpr const char* kOldBanWarning =
    ": warning: --rcon-ban-seconds is ignored: failed RCON logins no longer ban an address, they "
    "slow its source down (--rcon-login-delay-cap, default 4 s); see docs/simulator.md\n";

// Starts `serve` as parsed: warns of the old ban option, takes the port as given, and refuses to
// start without the plugin library beside the program.
ExitStatus StartServe(const CLI::App& serve, ServeOptions options, unsigned rcon_port,
                      const char* program_path) {
  if (serve.count("--rcon-ban-seconds") > 0) std::cerr << kProgram << kOldBanWarning;
  options.rcon_port = static_cast<std::uint16_t>(rcon_port);
  options.plugin_library = session::FindPluginLibrary(program_path);
  if (!std::filesystem::exists(options.plugin_library)) {
    std::cerr << kProgram << ": no plugin library at " << options.plugin_library.string() << "\n";
    return ExitStatus::kFailed;
  }
  return Serve(options);
}

}  // namespace

ExitStatus RunCommandLine(int argc, char** argv) {
  if (RefuseUnknownCommand(argc, argv)) return ExitStatus::kUsage;

  CLI::App app{"tarnwick-sim: a simulated ARK dedicated server that loads the real Tarnwick plugin",
               kProgram};
  app.set_version_flag("--version", std::string(kProgram) + " " + TW_VERSION);
  app.require_subcommand(1);
  app.footer(kMore);
  app.failure_message([](const CLI::App*, const CLI::Error& error) {
    return std::string(kProgram) + ": " + error.what() + "\n";
  });

  CheckArguments check_arguments;
  CLI::App* check = AddCheckCommand(app, check_arguments);
  ClassesArguments classes_arguments;
  CLI::App* classes = AddClassesCommand(app, classes_arguments);
  PreviewArguments preview_arguments;
  CLI::App* preview = AddPreviewCommand(app, preview_arguments);
  RunArguments run_arguments;
  CLI::App* run = AddRunCommand(app, run_arguments);

  CLI::App* serve = app.add_subcommand(
      "serve", "Run a live simulated server: a population, the console on stdin, RCON on loopback");
  ServeOptions serve_options;
  unsigned rcon_port = 0;
  std::string old_ban;
  AddServeOptions(*serve, serve_options, rcon_port, old_ban);
  serve->footer(kMore);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // CLI11's own status tells help and the version (0) from an error; tarnwick-sim's are its own.
    if (app.exit(error) == 0) {  // prints help, the version or the error
      // Help or the version on standard output: they too must reach it.
      const bool version = dynamic_cast<const CLI::CallForVersion*>(&error) != nullptr;
      return StandardOutputWritten(version ? "the version" : "the help") ? ExitStatus::kOk
                                                                         : ExitStatus::kFailed;
    }
    UsageHint(std::cerr);
    return ExitStatus::kUsage;
  }

  if (check->parsed()) {
    const ExitStatus status = RunCheckCommand(check_arguments.files, check_arguments.strict,
                                              std::cin, std::cout, std::cerr, check_arguments.json);
    // A verdict that never reached its reader does not pass.
    return StandardOutputWritten("the check") || status != ExitStatus::kOk ? status
                                                                           : ExitStatus::kFailed;
  }
  if (classes->parsed()) {
    const ExitStatus status =
        RunClassesCommand(classes_arguments.words, classes_arguments.json, std::cout);
    return StandardOutputWritten("the creatures found") ? status : ExitStatus::kFailed;
  }
  if (preview->parsed()) {
    preview_arguments.plugin_library = session::FindPluginLibrary(argv[0]);
    return RunPreviewCommand(preview_arguments);
  }
  if (run->parsed()) {
    run_arguments.plugin_library = session::FindPluginLibrary(argv[0]);
    return RunCommand(run_arguments);
  }
  return StartServe(*serve, serve_options, rcon_port, argv[0]);
}

}  // namespace sim::server
