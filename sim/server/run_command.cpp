#include "sim/server/run_command.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <system_error>
#include <utility>

#include "sim/platform/output_file.h"
#include "sim/platform/signals.h"
#include "sim/report/html_report.h"
#include "sim/report/report.h"
#include "sim/report/report_json.h"
#include "sim/report/report_summary.h"
#include "sim/scenario/scenario.h"
#include "sim/scenario/scenario_runner.h"
#include "sim/text/input_file.h"
#include "sim/text/shown_text.h"

namespace sim::server {

namespace {

// Why the output `what` cannot go to `path`: "cannot write the HTML page to x: it is a FIFO
// (named pipe); tarnwick-sim writes only regular files"; empty when it was written.
std::string Refusal(const platform::OutputOutcome& outcome, const std::filesystem::path& path,
                    const char* what) {
  using Kind = platform::OutputOutcome::Kind;
  const std::string cannot = std::string("cannot write the ") + what + " to " + path.string();
  switch (outcome.kind) {
    case Kind::kWritten:
      return "";
    case Kind::kNotRegular:
      return cannot + ": it is " + outcome.what + "; tarnwick-sim writes only regular files";
    case Kind::kFailed:
      break;
  }
  return cannot + (outcome.error ? " (" + outcome.error.message() + ")" : std::string());
}

// Writes `text` to `path` and says so; false, with a message, when it cannot.
bool WriteOutput(const std::filesystem::path& path, const std::string& text, const char* what) {
  const std::string refused = Refusal(platform::WriteRegularFile(path, text), path, what);
  if (!refused.empty()) {
    std::cerr << "tarnwick-sim: " << refused << "\n";
    return false;
  }
  std::cout << static_cast<char>(std::toupper(static_cast<unsigned char>(what[0]))) << what + 1
            << " written to " << path.string() << "\n";
  return true;
}

// `value` with every string and key in ValidUtf8's form. The report nests a few levels of its
// own making; the texts from the input are its strings and keys.
nlohmann::ordered_json WithValidUtf8(const nlohmann::ordered_json& value) {
  if (value.is_string()) return text::ValidUtf8(value.get_ref<const std::string&>());
  if (value.is_array()) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& element : value) out.push_back(WithValidUtf8(element));
    return out;
  }
  if (value.is_object()) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [key, member] : value.items())
      out[text::ValidUtf8(key)] = WithValidUtf8(member);
    return out;
  }
  return value;
}

// A scenario that writes or removes config.json replaces the file given with --config from then
// on: said before the run, so that nobody takes the run for a preview of their file alone.
void SayWhereTheScenarioReplacesTheConfig(const scenario::Scenario& scenario,
                                          const std::filesystem::path& config) {
  for (const scenario::Event& event : scenario.events) {
    const char* verb =
        std::holds_alternative<scenario::WriteConfigAction>(event.action) ? "write_config"
        : std::holds_alternative<scenario::WriteConfigTextAction>(event.action)
            ? "write_config_text"
        : std::holds_alternative<scenario::RemoveConfigAction>(event.action) ? "remove_config"
                                                                             : nullptr;
    if (!verb) continue;
    std::cout << "Note: the scenario changes config.json at " << event.at << " s (" << verb
              << "), so " << text::ShownText(config.string())
              << " is in force only until then; to see that file alone at work, run "
                 "tarnwick-sim preview "
              << text::ShownText(config.string()) << "\n";
    return;
  }
}

// The outputs asked for that are already something other than a regular file (a FIFO would
// hold the run at its end until someone read it): said at once, before anything runs.
bool OutputsAllowed(const std::optional<std::filesystem::path>& json,
                    const std::optional<std::filesystem::path>& html) {
  bool allowed = true;
  for (const auto& [path, what] : {std::pair{json, "report"}, std::pair{html, "HTML page"}}) {
    if (!path) continue;
    const std::string refused = Refusal(platform::OutputAllowed(*path), *path, what);
    if (refused.empty()) continue;
    std::cerr << "tarnwick-sim: " << refused << "; nothing ran\n";
    allowed = false;
  }
  return allowed;
}

const char* StopAsked() { return platform::StopSignalName(); }

}  // namespace

bool PrepareRun(const std::optional<std::filesystem::path>& json,
                const std::optional<std::filesystem::path>& html) {
  platform::CatchStopSignals(platform::BrokenPipe::kEnds);
  return OutputsAllowed(json, html);
}

std::optional<report::Report> RunUnlessStopped(const scenario::Scenario& scenario,
                                               scenario::RunOptions options) {
  options.stop_asked = &StopAsked;
  try {
    return scenario::RunScenario(scenario, options);
  } catch (const scenario::RunStopped& stopped) {
    std::cerr << "tarnwick-sim: " << stopped.what() << " of " << scenario.until
              << " simulated seconds; nothing was written"
              << (options.server_dir ? "" : ", and the temporary server folder is removed") << "\n";
    return std::nullopt;
  }
}

// A run the signal stops exits as a process the signal ended would: 128 + the signal's number.
static_assert(ExitCode(ExitStatus::kInterrupted) == 128 + SIGINT);
static_assert(ExitCode(ExitStatus::kTerminated) == 128 + SIGTERM);

ExitStatus StoppedStatus() {
  const char* by = platform::StopSignalName();
  return by && std::string_view(by) == "SIGINT" ? ExitStatus::kInterrupted
                                                : ExitStatus::kTerminated;
}

bool StandardOutputWritten(std::string_view what) {
  errno = 0;
  std::cout.flush();
  const bool flushed = std::fflush(stdout) == 0;
  int error = errno;
  if (std::cout && flushed && !std::ferror(stdout)) return true;
  if (error == 0) {
    // The write failed earlier and its reason is gone: one more line ends the same way and says
    // why (a full disk, a reader that went away, an output closed).
    std::clearerr(stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    error = errno;
  }
  std::cerr << "tarnwick-sim: cannot write " << what << " to standard output"
            << (error ? " (" + std::generic_category().message(error) + ")" : std::string())
            << "\n";
  return false;
}

ExitStatus RunCommand(const RunArguments& arguments) {
  if (!PrepareRun(arguments.report, arguments.html)) return ExitStatus::kUsage;
  scenario::Scenario scenario;
  try {
    scenario = scenario::LoadScenario(arguments.scenario);
  } catch (const scenario::ScenarioError& error) {
    std::cerr << "tarnwick-sim: scenario refused, nothing ran: " << error.what() << "\n";
    return ExitStatus::kUsage;
  }
  scenario::RunOptions options;
  options.scenario_name = arguments.scenario;
  options.plugin_library = arguments.plugin_library;
  options.now = static_cast<std::int64_t>(std::time(nullptr));
  options.server_dir = arguments.server_dir;
  if (arguments.config) {
    try {
      options.config_text = text::ReadConfigInput(*arguments.config);
    } catch (const text::InputError& error) {
      std::cerr << "tarnwick-sim: " << error.what() << "; nothing ran\n";
      return ExitStatus::kUsage;
    }
    options.config_origin = "--config " + arguments.config->string();
  }
  if (!std::filesystem::exists(options.plugin_library)) {
    std::cerr << "tarnwick-sim: no plugin library at " << options.plugin_library.string()
              << " (build it, or set TARNWICK_PLUGIN)\n";
    return ExitStatus::kFailed;
  }
  if (arguments.config) SayWhereTheScenarioReplacesTheConfig(scenario, *arguments.config);
  const std::optional<report::Report> report = RunUnlessStopped(scenario, options);
  if (!report) return StoppedStatus();
  report::PrintSummary(*report, std::cout);
  return FinishRun(*report, arguments.report, arguments.html, "the summary");
}

bool WriteReportFiles(const report::Report& report,
                      const std::optional<std::filesystem::path>& json,
                      const std::optional<std::filesystem::path>& html) {
  bool written = true;
  // Text the run met that is not UTF-8 (a config file in another encoding) gets U+FFFD in place
  // of the bytes that are not, as the page shows it; the rest is not lost.
  if (json) {
    const std::string text =
        WithValidUtf8(report::ReportToJson(report))
            .dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
        "\n";
    written = WriteOutput(*json, text, "report") && written;
  }
  if (html) written = WriteOutput(*html, report::HtmlReport(report), "HTML page") && written;
  return written;
}

ExitStatus FinishRun(const report::Report& report, const std::optional<std::filesystem::path>& json,
                     const std::optional<std::filesystem::path>& html, std::string_view printed) {
  bool written = WriteReportFiles(report, json, html);
  written = StandardOutputWritten(printed) && written;
  if (!written) return ExitStatus::kFailed;
  if (!report.plugin_loaded) {
    std::cerr << "tarnwick-sim: the plugin did not load: " << report.plugin_headline << "\n";
    return ExitStatus::kPluginNotLoaded;
  }
  return ExitStatus::kOk;
}

}  // namespace sim::server
