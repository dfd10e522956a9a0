// A scenario for `tarnwick-sim run`: what the simulated server does, second by second, around the
// plugin. Parsing checks the whole document before anything runs, so a typo in event 40 does not
// surface after the first 39 events already changed a server folder.
#ifndef TARNWICK_SIM_SCENARIO_SCENARIO_H_
#define TARNWICK_SIM_SCENARIO_SCENARIO_H_

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/scenario/scenario_verbs.h"

namespace sim::scenario {

// The creatures a scenario may bring into its world, spawned and populated together: a run
// holds each of them for its whole length, about 390 bytes a creature with its report (a
// million: 373 MiB at the peak, five million 1,821 MiB), so the most a scenario may hold needs
// about 3.7 GiB, within a server machine's memory.
inline constexpr std::int64_t kMaxScenarioCreatures = 10'000'000;

struct Event {
  std::int64_t at = 0;
  std::size_t index = 0;  // position in the file, for messages
  std::string comment;
  Action action;

  // The action's key in the file ("spawn", "die", ...).
  std::string verb() const { return std::string(VerbOf(action)); }
};

struct Scenario {
  std::optional<std::int64_t> start_time;  // none: the real clock when the run starts
  std::int64_t until = 0;
  std::int64_t timer_period = 1;
  std::optional<std::string> config_text;  // none: no config.json
  std::string description;
  std::vector<Event> events;  // ordered by `at`, file order among equals
};

// A scenario the runner must not start; the message names the event index and field.
class ScenarioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws ScenarioError naming the first fault found.
Scenario ParseScenario(const nlohmann::json& document);
// Reads and parses a file; throws ScenarioError for a file that is not read (not a regular file,
// over kMaxInputBytes), for JSON faults (syntax, a number out of range, nesting deeper than
// kMaxInputDepth) and for scenario faults, each naming the file.
Scenario LoadScenario(const std::filesystem::path& path);

// The classes a run of `scenario` spawns, each once in the order of its first spawn, for the
// config check (a mod's class among them is verified by the run).
std::vector<std::string> ClassesKnownTo(const Scenario& scenario);

}  // namespace sim::scenario

#endif  // TARNWICK_SIM_SCENARIO_SCENARIO_H_
