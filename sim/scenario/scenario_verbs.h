// The verbs of a scenario's events, one struct each, declared together: the verb's key in the
// file (kVerb), its arguments, how they are read (Parse: throws ScenarioError naming the field),
// the creature and item names it creates or needs (CheckNames, run over the events in time
// order before anything runs) and what it does to the running server (Run).
//
// Action is the table: the parser knows a verb only as an alternative of Action, and the runner
// runs one through std::visit, so a verb is added here and in its .cpp file, and one that lacks
// Parse, CheckNames or Run does not compile. docs/simulator.md describes each verb (a test checks
// that every verb has its row there).
#ifndef TARNWICK_SIM_SCENARIO_SCENARIO_VERBS_H_
#define TARNWICK_SIM_SCENARIO_SCENARIO_VERBS_H_

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sim/game/facts.h"
#include "src/host/game_types.h"

namespace sim::scenario {

struct Event;
class ScenarioNames;
class ScenarioStage;

using ::sim::kWildTeam;

// Creatures (sim/scenario/scenario_creature_verbs.cpp).

struct SpawnAction {
  static constexpr std::string_view kVerb = "spawn";
  std::string name;
  std::optional<std::string> class_path;  // none: a creature without a class
  std::int32_t team = kWildTeam;
  bool baby = false;
  bool lays_eggs = false;
  FVector location;

  static SpawnAction Parse(const nlohmann::json& value, const std::string& where);
  void CheckNames(ScenarioNames& names) const;
  void Run(ScenarioStage& stage, const Event& event) const;
};

struct BeginPlayAction {
  static constexpr std::string_view kVerb = "begin_play";
  std::string name;

  static BeginPlayAction Parse(const nlohmann::json& value, const std::string& where);
  void CheckNames(ScenarioNames& names) const;
  void Run(ScenarioStage& stage, const Event& event) const;
};

struct DieAction {
  static constexpr std::string_view kVerb = "die";
  std::string name;

  static DieAction Parse(const nlohmann::json& value, const std::string& where);
  void CheckNames(ScenarioNames& names) const;
  void Run(ScenarioStage& stage, const Event& event) const;
};

struct DestroyAction {
  static constexpr std::string_view kVerb = "destroy";
  std::string name;

  static DestroyAction Parse(const nlohmann::json& value, const std::string& where);
  void CheckNames(ScenarioNames& names) const;
  void Run(ScenarioStage& stage, const Event& event) const;
};

struct SetAction {
  static constexpr std::string_view kVerb = "set";
  std::string name;
  std::optional<std::int32_t> team;
  std::optional<bool> baby;
  std::optional<FVector> location;

  static SetAction Parse(const nlohmann::json& value, const std::string& where);
  void CheckNames(ScenarioNames& names) const;
  void Run(ScenarioStage& stage, const Event& event) const;
};

struct MateAction {
  static constexpr std::string_view kVerb = "mate";
  std::optional<std::string> creature;  // none: the game calls DoMate on a null creature
  std::optional<std::string> mate;

  static MateAction Parse(const nlohmann::json& value, const std::string& where);
  void CheckNames(ScenarioNames& names) const;
  void Run(ScenarioStage& stage, const Event& event) const;
};

// Generated creatures (sim/scenario/population.cpp).

struct PopulateAction {
  static constexpr std::string_view kVerb = "populate";
  std::int64_t count = 0;
  std::uint64_t seed = 1;
  double baby_fraction = 0.5;
  double wild_fraction = 0.8;
  double egg_layer_fraction = 0.2;
  std::vector<std::string> classes;
  // min x, min y, max x, max y of the square the creatures appear in (z = 0).
  float area[4] = {-100000.0f, -100000.0f, 100000.0f, 100000.0f};

  static PopulateAction Parse(const nlohmann::json& value, const std::string& where);
  void CheckNames(ScenarioNames& names) const;
  void Run(ScenarioStage& stage, const Event& event) const;
};

// Dropped items (sim/scenario/scenario_item_verbs.cpp).

struct DropItemAction {
  static constexpr std::string_view kVerb = "drop_item";
  std::string name;
  FVector location;
  bool has_item = true;
  bool egg = true;
  std::optional<std::string> hatches;  // none: an egg that hatches nothing

  static DropItemAction Parse(const nlohmann::json& value, const std::string& where);
  void CheckNames(ScenarioNames& names) const;
  void Run(ScenarioStage& stage, const Event& event) const;
};

struct RemoveItemAction {
  static constexpr std::string_view kVerb = "remove_item";
  std::string name;

  static RemoveItemAction Parse(const nlohmann::json& value, const std::string& where);
  void CheckNames(ScenarioNames& names) const;
  void Run(ScenarioStage& stage, const Event& event) const;
};

// The admin's side: commands, config.json, the plugin (sim/scenario/scenario_admin_verbs.cpp).

struct ConsoleAction {
  static constexpr std::string_view kVerb = "console";
  std::string command;
  std::optional<std::string> player;  // none: the server console itself
  bool admin = true;

  static ConsoleAction Parse(const nlohmann::json& value, const std::string& where);
  void CheckNames(ScenarioNames& names) const;
  void Run(ScenarioStage& stage, const Event& event) const;
};

struct RconAction {
  static constexpr std::string_view kVerb = "rcon";
  std::string command;
  std::int32_t id = 0;

  static RconAction Parse(const nlohmann::json& value, const std::string& where);
  void CheckNames(ScenarioNames& names) const;
  void Run(ScenarioStage& stage, const Event& event) const;
};

// The text that becomes config.json, from a config document.
struct WriteConfigAction {
  static constexpr std::string_view kVerb = "write_config";
  std::string text;

  static WriteConfigAction Parse(const nlohmann::json& value, const std::string& where);
  void CheckNames(ScenarioNames& names) const;
  void Run(ScenarioStage& stage, const Event& event) const;
};

// The text that becomes config.json, as given (for broken files).
struct WriteConfigTextAction {
  static constexpr std::string_view kVerb = "write_config_text";
  std::string text;

  static WriteConfigTextAction Parse(const nlohmann::json& value, const std::string& where);
  void CheckNames(ScenarioNames& names) const;
  void Run(ScenarioStage& stage, const Event& event) const;
};

struct RemoveConfigAction {
  static constexpr std::string_view kVerb = "remove_config";

  static RemoveConfigAction Parse(const nlohmann::json& value, const std::string& where);
  void CheckNames(ScenarioNames& names) const;
  void Run(ScenarioStage& stage, const Event& event) const;
};

struct UnloadAction {
  static constexpr std::string_view kVerb = "unload";

  static UnloadAction Parse(const nlohmann::json& value, const std::string& where);
  void CheckNames(ScenarioNames& names) const;
  void Run(ScenarioStage& stage, const Event& event) const;
};

using Action =
    std::variant<SpawnAction, BeginPlayAction, DieAction, DestroyAction, SetAction, MateAction,
                 PopulateAction, DropItemAction, RemoveItemAction, ConsoleAction, RconAction,
                 WriteConfigAction, WriteConfigTextAction, RemoveConfigAction, UnloadAction>;

// Every verb's key, in alphabetical order.
const std::vector<std::string>& VerbNames();
bool IsVerb(const std::string& key);
// Reads `value` as the arguments of `verb`, one of VerbNames(); `where` is its path for messages.
Action ParseAction(const std::string& verb, const nlohmann::json& value, const std::string& where);
// The key of the verb `action` holds.
std::string_view VerbOf(const Action& action);

}  // namespace sim::scenario

#endif  // TARNWICK_SIM_SCENARIO_SCENARIO_VERBS_H_
