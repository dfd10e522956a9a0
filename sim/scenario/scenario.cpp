/*
 * Turns a scenario's JSON into a checked Scenario before anything runs. LoadScenario reads and
 * parses the file, then ParseScenario reads the top-level fields through ScenarioFields, parses
 * each event with ParseEvent, and keeps a running creature total against kMaxScenarioCreatures.
 * After Finish rejects unknown top-level keys, the events are stably sorted by second and
 * CheckNames walks them in that order. Every fault surfaces as a ScenarioError, and LoadScenario
 * prefixes it with the file's path. ClassesKnownTo works on an already parsed Scenario to list the
 * classes for the config check.
 */
#include "sim/scenario/scenario.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_set>

#include "sim/scenario/scenario_fields.h"
#include "sim/scenario/scenario_names.h"
#include "sim/text/input_file.h"

namespace sim::scenario {

namespace {

using nlohmann::json;

// Ten 365-day years in seconds (10 × 365 × 86400 = 315,360,000), the bound on `until` and so on
// every event's `at`.
constexpr std::int64_t kMaxSeconds = 10LL * 365 * 24 * 3600;

// `until` caps `at`, so no event can fall after the run's last second. The single verb key's value
// is handed to ParseAction under a path such as "events[2].spawn".
Event ParseEvent(const json& value, std::size_t index, std::int64_t until) {
  const std::string where = "events[" + std::to_string(index) + "]";
  ScenarioFields f(value, where);
  Event event;
  event.index = index;
  event.at = f.Integer("at", 0, until);
  event.comment = f.OptionalString("comment", "");
  std::vector<std::string> verbs;
  // Only verb keys are gathered here; any other key besides at and comment is left for Finish to
  // reject, and the Find call below marks the verb's key as used.
  for (const auto& [key, unused] : value.items()) {
    if (IsVerb(key)) verbs.push_back(key);
  }
  // Fail throws, so verbs[0] below is reached only with exactly one verb. With two or more, the
  // message names the first two in the object's key order.
  if (verbs.size() != 1) {
    const std::string known = fmt::format("{}", fmt::join(VerbNames(), ", "));
    ScenarioFields::Fail(
        where, verbs.empty() ? "has no action (one of: " + known + ")"
                             : "has more than one action (" + verbs[0] + ", " + verbs[1] + ")");
  }
  event.action = ParseAction(verbs[0], *f.Find(verbs[0]), f.Path(verbs[0]));
  f.Finish();
  return event;
}

// Names must mean one thing for the whole run: each creature and item is spawned or dropped once,
// and every later reference finds one spawned at an earlier or the same second.
void CheckNames(const std::vector<Event>& events) {
  // StartEvent gives each event's index and second before its action registers or looks up names,
  // so name rules are judged by time and not by file position.
  ScenarioNames names;
  for (const Event& e : events) {
    names.StartEvent(e.index, e.at);
    std::visit([&](const auto& action) { action.CheckNames(names); }, e.action);
  }
}

}  // namespace

// The set drops repeats and the vector keeps first-seen order: spawn of A, then populate with [A,
// B], gives [A, B]. A spawn without a class adds nothing.
std::vector<std::string> ClassesKnownTo(const Scenario& scenario) {
  std::vector<std::string> classes;
  std::unordered_set<std::string> seen;
  const auto add = [&classes, &seen](const std::string& path) {
    if (seen.insert(path).second) classes.push_back(path);
  };
  for (const Event& event : scenario.events) {
    if (const auto* spawn = std::get_if<SpawnAction>(&event.action); spawn && spawn->class_path) {
      add(*spawn->class_path);
    } else if (const auto* populate = std::get_if<PopulateAction>(&event.action)) {
      for (const std::string& path : populate->classes) add(path);
    }
  }
  return classes;
}

Scenario ParseScenario(const json& document) {
  ScenarioFields f(document, "");
  Scenario scenario;
  scenario.description = f.OptionalString("description", "");
  // Find marks the key as used without looking at its value, so Finish accepts a comment of any
  // type.
  f.Find("comment");  // free text for the file's reader
  if (f.Has("start_time")) scenario.start_time = f.Integer("start_time", 0, 32503680000LL);
  scenario.until = f.Integer("until", 0, kMaxSeconds);
  scenario.timer_period = f.OptionalInteger("timer_period", 1, 3600, 1);
  // The two sources of config.json exclude each other, and this is checked before either is read.
  if (f.Has("config") && f.Has("config_text")) {
    ScenarioFields::Fail("config_text", "cannot be given together with config");
  }
  if (const json* config = f.Find("config")) {
    if (!config->is_object()) {
      ScenarioFields::Fail("config", "must be an object (the config document)");
    }
    // The object is kept as text with a two-space indent and a final newline, the same form
    // WriteConfigAction::Parse stores.
    scenario.config_text = config->dump(2) + "\n";
  }
  if (f.Has("config_text")) scenario.config_text = f.String("config_text");
  const json* events = f.Find("events");
  if (events) {
    if (!events->is_array()) ScenarioFields::Fail("events", "must be a list of events");
    // The total is checked after each event in file order, before sorting, so the error names the
    // event that first crosses the limit.
    std::int64_t creatures = 0;  // spawned and generated, over the whole run
    for (std::size_t i = 0; i < events->size(); ++i) {
      Event event = ParseEvent((*events)[i], i, scenario.until);
      const auto* populate = std::get_if<PopulateAction>(&event.action);
      // A populate adds its count, a spawn adds 1 through the bool's conversion, and any other
      // verb adds 0: a spawn, then a populate of 5, gives 6.
      creatures += populate ? populate->count : std::holds_alternative<SpawnAction>(event.action);
      if (creatures > kMaxScenarioCreatures) {
        ScenarioFields::Fail(
            "events[" + std::to_string(i) + "]." + event.verb() + (populate ? ".count" : ""),
            "brings the creatures of the scenario to " + std::to_string(creatures) +
                " (spawned and populated together); a scenario holds at most " +
                std::to_string(kMaxScenarioCreatures));
      }
      scenario.events.push_back(std::move(event));
    }
  }
  // Sorting only by `at` with a stable sort keeps file order among events of the same second, as
  // Scenario::events promises.
  f.Finish();
  std::stable_sort(scenario.events.begin(), scenario.events.end(),
                   [](const Event& a, const Event& b) { return a.at < b.at; });
  // This has to come after the sort, because name rules follow the order the run will play the
  // events in.
  CheckNames(scenario.events);
  return scenario;
}

// Read faults are rethrown as they are, while JSON faults get the path and, for too-deep nesting,
// the nesting limit's text. Scenario faults are rethrown with the path in front.
Scenario LoadScenario(const std::filesystem::path& path) {
  json document;
  try {
    document = text::ParseJsonText(text::ReadInputFile(path, "scenario"));
  } catch (const text::InputError& error) {
    throw ScenarioError(error.what());
  } catch (const text::JsonTextError& error) {
    throw ScenarioError(path.string() + ": " + error.what() +
                        (error.too_deep ? "; " + text::NestingLimit() : ""));
  }
  try {
    return ParseScenario(document);
  } catch (const ScenarioError& error) {
    throw ScenarioError(path.string() + ": " + error.what());
  }
}

}  // namespace sim::scenario
