// Plays a scenario against the real plugin library: a server folder, the simulated host and game,
// the loader, and the virtual clock moved one simulated second at a time, with no sleeping.
//
// Each simulated second t (0..until): the clock reads start_time + t; the events of second t run
// in file order; when t is a multiple of timer_period the host's timer callbacks run once; then
// the game collects the garbage of that frame.
#ifndef TARNWICK_SIM_SCENARIO_SCENARIO_RUNNER_H_
#define TARNWICK_SIM_SCENARIO_SCENARIO_RUNNER_H_

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "sim/report/report.h"
#include "sim/scenario/scenario.h"

namespace sim::scenario {

struct RunOptions {
  std::string scenario_name;             // for the report
  std::filesystem::path plugin_library;  // copied into the server folder, loaded from there
  std::int64_t now = 0;                  // the real clock, for a scenario without start_time
  // The text of config.json at start in place of the scenario's own (run --config), and where it
  // came from, for the report.
  std::optional<std::string> config_text;
  std::string config_origin;
  // The server folder (run --server-dir); none: a temporary one, removed after the run.
  std::optional<std::filesystem::path> server_dir;
  // Asked before each simulated second and each event; an answer (the name of what asked, e.g.
  // "SIGTERM") stops the run there: RunScenario throws RunStopped. May be null.
  std::function<const char*()> stop_asked;
};

// A run stopped before its end (RunOptions::stop_asked): the session was torn down, a temporary
// server folder removed, and nothing of the run is reported.
class RunStopped : public std::runtime_error {
 public:
  RunStopped(const std::string& by, std::int64_t at)
      : std::runtime_error("stopped by " + by + " at " + std::to_string(at) + " s"),
        by(by),
        at(at) {}
  std::string by;
  std::int64_t at;  // the simulated second it stopped in
};

// Runs the whole scenario in a simulated session in the server folder. A plugin that fails to
// load is reported, with why in an admin's words, and the scenario still runs, without it, as a
// server would. config.json is checked at start and after each change. Throws std::runtime_error
// (or std::filesystem::filesystem_error) when the server folder cannot be prepared (e.g. the
// library cannot be copied), RunStopped when asked to stop.
report::Report RunScenario(const Scenario& scenario, const RunOptions& options);

}  // namespace sim::scenario

#endif  // TARNWICK_SIM_SCENARIO_SCENARIO_RUNNER_H_
