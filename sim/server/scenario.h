// A scenario for `tarnwick-sim run`: what the simulated server does, second by second, around the
// plugin. Parsing checks the whole document before anything runs, so a typo in event 40 does not
// surface after the first 39 events already changed a server folder.
#ifndef TARNWICK_SIM_SERVER_SCENARIO_H_
#define TARNWICK_SIM_SERVER_SCENARIO_H_

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "sim/game/facts.h"
#include "src/host/game_types.h"

namespace tarnwick::sim {

using ::sim::kWildTeam;

struct SpawnAction {
  std::string name;
  std::optional<std::string> class_path;  // none: a creature without a class
  std::int32_t team = kWildTeam;
  bool baby = false;
  bool lays_eggs = false;
  FVector location;
};

// begin_play, die, destroy and remove_item: an action on one named object.
struct NamedAction {
  std::string name;
};

struct SetAction {
  std::string name;
  std::optional<std::int32_t> team;
  std::optional<bool> baby;
  std::optional<FVector> location;
};

struct DropItemAction {
  std::string name;
  FVector location;
  bool has_item = true;
  bool egg = true;
  std::optional<std::string> hatches;  // none: an egg that hatches nothing
};

struct MateAction {
  std::optional<std::string> creature;  // none: the game calls DoMate on a null creature
  std::optional<std::string> mate;
};

struct ConsoleAction {
  std::string command;
  std::optional<std::string> player;  // none: the server console itself
  bool admin = true;
};

struct RconAction {
  std::string command;
  std::int32_t id = 0;
};

// write_config and write_config_text: the text that becomes config.json.
struct WriteConfigAction {
  std::string text;
};

struct RemoveConfigAction {};
struct UnloadAction {};

struct PopulateAction {
  std::int64_t count = 0;
  std::uint64_t seed = 1;
  double baby_fraction = 0.5;
  double wild_fraction = 0.8;
  double egg_layer_fraction = 0.2;
  std::vector<std::string> classes;
  // min x, min y, max x, max y of the square the creatures appear in (z = 0).
  float area[4] = {-100000.0f, -100000.0f, 100000.0f, 100000.0f};
};

using Action =
    std::variant<SpawnAction, NamedAction, SetAction, DropItemAction, MateAction, ConsoleAction,
                 RconAction, WriteConfigAction, RemoveConfigAction, UnloadAction, PopulateAction>;

struct Event {
  std::int64_t at = 0;
  std::size_t index = 0;  // position in the file, for messages
  std::string verb;       // the action's key in the file ("spawn", "die", ...)
  std::string comment;
  Action action;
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
// Reads and parses a file; throws ScenarioError for unreadable files and JSON syntax errors too.
Scenario LoadScenario(const std::filesystem::path& path);

// The default creature classes of a populate action.
const std::vector<std::string>& DefaultPopulateClasses();

}  // namespace tarnwick::sim

#endif  // TARNWICK_SIM_SERVER_SCENARIO_H_
