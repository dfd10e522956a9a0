// The scenario verbs of the server's admin: console and rcon commands, config.json, unload.
#include "sim/host/host.h"
#include "sim/scenario/scenario.h"
#include "sim/scenario/scenario_fields.h"
#include "sim/scenario/scenario_stage.h"

namespace sim::scenario {

using nlohmann::json;
using ::sim::Dispatch;
using ::sim::Host;

namespace {

// Gives the word used for a dispatch result in both the command record and the note. The return
// after the switch covers a value outside the three enumerators.
const char* DispatchName(Dispatch result) {
  switch (result) {
    case Dispatch::kRan:
      return "ran";
    case Dispatch::kUnknown:
      return "unknown";
    case Dispatch::kRefused:
      return "refused";
  }
  return "unknown";
}

}  // namespace

ConsoleAction ConsoleAction::Parse(const json& value, const std::string& where) {
  ScenarioFields f(value, where);
  ConsoleAction a;
  a.command = f.String("command");
  // An absent player and a null one both leave `player` empty, so the command comes from the
  // server console. `admin` defaults to true.
  a.player = f.Has("player") ? f.StringOrNull("player") : (f.Find("player"), std::nullopt);
  a.admin = f.Bool("admin", true);
  f.Finish();
  return a;
}

void ConsoleAction::CheckNames(ScenarioNames&) const {}

// Only a named player gets a controller from stage.Player, with the admin flag given; otherwise a
// null controller is dispatched. The outcome goes both into report.commands and into a text note.
void ConsoleAction::Run(ScenarioStage& stage, const Event&) const {
  AShooterPlayerController* controller = player ? stage.Player(*player, admin) : nullptr;
  const Dispatch result = Host::Get().commands().Console(controller, command);
  const std::string who =
      player ? *player + (admin ? " (admin)" : " (not an admin)") : "the server console";
  report::Report& report = stage.report();
  report.commands.push_back(
      {stage.now(), "console", command, player.value_or(""), DispatchName(result)});
  report.Note(stage.now(), "console \"" + command + "\" from " + who + ": " + DispatchName(result));
}

RconAction RconAction::Parse(const json& value, const std::string& where) {
  ScenarioFields f(value, where);
  RconAction a;
  a.command = f.String("command");
  // Any int32 is accepted, with 0 as the default; Integer's range check makes the narrowing cast
  // exact.
  a.id = static_cast<std::int32_t>(f.OptionalInteger("id", kInt32Min, kInt32Max, 0));
  f.Finish();
  return a;
}

void RconAction::CheckNames(ScenarioNames&) const {}

void RconAction::Run(ScenarioStage& stage, const Event&) const {
  const Dispatch result = Host::Get().commands().Rcon(stage.RconConnection(), id, command);
  report::Report& report = stage.report();
  report.commands.push_back({stage.now(), "rcon", command, "", DispatchName(result)});
  report.Note(stage.now(), "RCON \"" + command + "\" (request " + std::to_string(id) +
                               "): " + DispatchName(result));
}

// A non-object fails at parse time. The document is stored already serialized, so Run writes the
// text unchanged.
WriteConfigAction WriteConfigAction::Parse(const json& value, const std::string& where) {
  if (!value.is_object()) ScenarioFields::Fail(where, "must be an object (the config document)");
  return {value.dump(2) + "\n"};
}

void WriteConfigAction::CheckNames(ScenarioNames&) const {}

// The config is recorded after the write, with the verb's name as its cause.
void WriteConfigAction::Run(ScenarioStage& stage, const Event&) const {
  stage.folder().WriteConfig(text);
  stage.RecordConfig("written by " + std::string(kVerb));
}

// Any string is accepted and written unchanged, so the file this writes need not be valid JSON.
WriteConfigTextAction WriteConfigTextAction::Parse(const json& value, const std::string& where) {
  if (!value.is_string()) ScenarioFields::Fail(where, "must be a string (the file's text)");
  return {value.get<std::string>()};
}

void WriteConfigTextAction::CheckNames(ScenarioNames&) const {}

void WriteConfigTextAction::Run(ScenarioStage& stage, const Event&) const {
  stage.folder().WriteConfig(text);
  stage.RecordConfig("written by " + std::string(kVerb));
}

// NoArguments accepts only true, null or an empty object as the verb's value, and the same holds
// for unload.
RemoveConfigAction RemoveConfigAction::Parse(const json& value, const std::string& where) {
  NoArguments(value, where);
  return {};
}

void RemoveConfigAction::CheckNames(ScenarioNames&) const {}

void RemoveConfigAction::Run(ScenarioStage& stage, const Event&) const {
  stage.folder().RemoveConfig();
  stage.RecordConfig("removed by remove_config");
}

UnloadAction UnloadAction::Parse(const json& value, const std::string& where) {
  NoArguments(value, where);
  return {};
}

void UnloadAction::CheckNames(ScenarioNames&) const {}

// A false return from UnloadPlugin is noted as a skip. A successful unload adds no note here.
void UnloadAction::Run(ScenarioStage& stage, const Event&) const {
  if (!stage.UnloadPlugin()) {
    stage.report().Note(stage.now(), "unload: skipped, the plugin is not loaded");
  }
}

}  // namespace sim::scenario
