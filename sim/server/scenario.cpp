/*
 * Turns a scenario JSON document into a Scenario, or throws ScenarioError at the first fault,
 * before anything runs. Each object is read through a Fields helper that records every key it
 * looks up, so that Finish can refuse any key left over. ParseScenario reads the top level,
 * ParseEvent reads each entry of events, and ParseAction reads the object under the event's single
 * action key. After parsing, events are stably sorted by second, and CheckNames walks them in that
 * order to make sure each name is created once and before it is used. Messages carry a dotted path
 * such as events[3].spawn.name.
 */
#include "sim/server/scenario.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>

namespace tarnwick::sim {

namespace {

using nlohmann::json;

// Ten years of simulated seconds: the largest `until` accepted.
constexpr std::int64_t kMaxSeconds = 10LL * 365 * 24 * 3600;
// The largest count a populate action may ask for.
constexpr std::int64_t kMaxPopulation = 10'000'000;

// A value as it appears in an error message: its JSON text, cut when longer than 60 characters.
// For example, a 100-character dump keeps its first 57 and gains "...".
std::string Shown(const json& value) {
  std::string text = value.dump();
  if (text.size() > 60) text = text.substr(0, 57) + "...";
  return text;
}

// Reads the fields of one JSON object, remembering which were used, so that Finish() can refuse
// the keys nobody reads (a misspelt "baby" must not silently become the default).
class Fields {
 public:
  // Holds a reference to the object, so a Fields must not outlive the JSON it reads. An empty path
  // means the top level, which is named "scenario" when it is not an object.
  Fields(const json& object, std::string path) : object_(object), path_(std::move(path)) {
    if (!object_.is_object()) {
      Fail(path_.empty() ? "scenario" : path_, "must be an object, not " + Shown(object_));
    }
  }

  // Every parsing error leaves through here, as a ScenarioError reading "<where>: <what>".
  [[noreturn]] static void Fail(const std::string& where, const std::string& what) {
    throw ScenarioError(where + ": " + what);
  }

  // Builds the path used in messages: "events[2].spawn" plus "team" gives "events[2].spawn.team",
  // and at the top level the key stands alone.
  std::string Path(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }
  bool Has(const std::string& key) const { return object_.contains(key); }

  // Marks the key as read even when it is absent, then returns a pointer into the object or null.
  // Only this marks keys; Has does not, so a key that is only checked with Has would still be
  // refused by Finish.
  const json* Find(const std::string& key) {
    used_.insert(key);
    const auto it = object_.find(key);
    return it == object_.end() ? nullptr : &*it;
  }

  const json& Required(const std::string& key) {
    const json* value = Find(key);
    if (!value) Fail(Path(key), "is required");
    return *value;
  }

  // The key must be present and a string; an empty string passes.
  std::string String(const std::string& key) {
    const json& value = Required(key);
    if (!value.is_string()) Fail(Path(key), "must be a string, not " + Shown(value));
    return value.get<std::string>();
  }

  // An absent key gives the fallback; a key that is present but not a string is refused, not
  // replaced by the fallback.
  std::string OptionalString(const std::string& key, const std::string& fallback) {
    return Has(key) ? String(key) : (Find(key), fallback);
  }

  // A key that must be present and is either a string or null.
  std::optional<std::string> StringOrNull(const std::string& key) {
    const json& value = Required(key);
    if (value.is_null()) return std::nullopt;
    if (!value.is_string()) Fail(Path(key), "must be a string or null, not " + Shown(value));
    return value.get<std::string>();
  }

  // Accepts JSON integers only, so 3.0 is refused. An unsigned value above max is caught before
  // the conversion to int64, because a value past the int64 range would not keep its size there.
  // For example, 18446744073709551615 fails as too big.
  std::int64_t Integer(const std::string& key, std::int64_t min, std::int64_t max) {
    const json& value = Required(key);
    if (!value.is_number_integer()) Fail(Path(key), "must be an integer, not " + Shown(value));
    const bool too_big =
        value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(max);
    const std::int64_t number = too_big ? max : value.get<std::int64_t>();
    if (too_big || number < min || number > max) {
      Fail(Path(key), "must be between " + std::to_string(min) + " and " + std::to_string(max) +
                          ", not " + Shown(value));
    }
    return number;
  }

  // An absent key gives the fallback as it is; a present value must be an integer in min..max.
  std::int64_t OptionalInteger(const std::string& key, std::int64_t min, std::int64_t max,
                               std::int64_t fallback) {
    if (!Has(key)) return Find(key), fallback;
    return Integer(key, min, max);
  }

  // An absent key gives the fallback; any value that is not a boolean, including 0 and 1, is
  // refused.
  bool Bool(const std::string& key, bool fallback) {
    const json* value = Find(key);
    if (!value) return fallback;
    if (!value->is_boolean()) Fail(Path(key), "must be true or false, not " + Shown(*value));
    return value->get<bool>();
  }

  // Accepts any JSON number from 0 to 1 inclusive, integers included, so 0 and 1 pass as well as
  // 0.25.
  double Fraction(const std::string& key, double fallback) {
    const json* value = Find(key);
    if (!value) return fallback;
    if (!value->is_number() || value->get<double>() < 0.0 || value->get<double>() > 1.0) {
      Fail(Path(key), "must be a number from 0 to 1, not " + Shown(*value));
    }
    return value->get<double>();
  }

  // An absent key gives a default-constructed FVector; a present value must be exactly three
  // numbers, which are read as float.
  FVector Location(const std::string& key) {
    const json* value = Find(key);
    if (!value) return FVector{};
    if (!value->is_array() || value->size() != 3 ||
        !std::all_of(value->begin(), value->end(), [](const json& v) { return v.is_number(); })) {
      Fail(Path(key), "must be [x, y, z] (three numbers), not " + Shown(*value));
    }
    return FVector{(*value)[0].get<float>(), (*value)[1].get<float>(), (*value)[2].get<float>()};
  }

  // Refuses the first key in the object that no lookup asked for. It must run after every field of
  // the object has been read, or a valid key would be refused.
  void Finish() const {
    for (const auto& [key, value] : object_.items()) {
      if (!used_.count(key)) Fail(Path(key), "is not a known field here");
    }
  }

 private:
  // Borrowed, not owned.
  const json& object_;
  std::string path_;
  // Keys looked up through Find, whether present or not.
  std::set<std::string> used_;
};

// Team and id values are stored as int32, so their ranges are the int32 ones.
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// The action keys an event may carry, each with whether its value is an object of fields.
const std::map<std::string, bool>& Verbs() {
  // Keyed by the action's name in the file. ParseEvent uses it to tell which key of an event is
  // the action, and lists its keys in sorted order when none is found.
  static const std::map<std::string, bool> verbs = {
      {"spawn", true},          {"begin_play", false},   {"die", false},
      {"destroy", false},       {"set", true},           {"drop_item", true},
      {"remove_item", false},   {"mate", true},          {"console", true},
      {"rcon", true},           {"write_config", false}, {"write_config_text", false},
      {"remove_config", false}, {"unload", false},       {"populate", true}};
  return verbs;
}

// A creature or item name: any non-empty string, so " " is accepted.
std::string NameValue(const json& value, const std::string& where) {
  if (!value.is_string() || value.get<std::string>().empty()) {
    Fields::Fail(where,
                 "must be a creature or item name (a non-empty string), not " + Shown(value));
  }
  return value.get<std::string>();
}

// Turns the value under one action key into its Action; `where` is the path of that key, e.g.
// events[4].spawn. Verbs whose value is a name, a config or nothing are handled first, without
// Fields. The rest must be objects and are read field by field.
Action ParseAction(const std::string& verb, const json& value, const std::string& where) {
  if (verb == "begin_play" || verb == "die" || verb == "destroy" || verb == "remove_item") {
    return NamedAction{NameValue(value, where)};
  }
  if (verb == "write_config") {
    if (!value.is_object()) Fields::Fail(where, "must be an object (the config document)");
    // The object is stored as text, pretty-printed with two-space indents and a final newline, so
    // the runner writes it like any other config text.
    return WriteConfigAction{value.dump(2) + "\n"};
  }
  if (verb == "write_config_text") {
    if (!value.is_string()) Fields::Fail(where, "must be a string (the file's text)");
    return WriteConfigAction{value.get<std::string>()};
  }
  if (verb == "remove_config" || verb == "unload") {
    // Only null, true or an empty object count as "no arguments"; false is refused.
    if (!value.is_null() && value != json(true) && !(value.is_object() && value.empty())) {
      Fields::Fail(where, "takes no arguments: use true, null or {}");
    }
    if (verb == "unload") return UnloadAction{};
    return RemoveConfigAction{};
  }

  // Fails here when the value of an object-taking verb is not an object.
  Fields f(value, where);
  Action action;
  if (verb == "spawn") {
    SpawnAction a;
    // name is required. class must be present but may be null, which gives a creature without a
    // class.
    a.name = NameValue(f.Required("name"), f.Path("name"));
    a.class_path = f.StringOrNull("class");
    a.team = static_cast<std::int32_t>(f.OptionalInteger("team", kInt32Min, kInt32Max, kWildTeam));
    a.baby = f.Bool("baby", false);
    a.lays_eggs = f.Bool("lays_eggs", false);
    a.location = f.Location("location");
    action = a;
  } else if (verb == "set") {
    SetAction a;
    a.name = NameValue(f.Required("name"), f.Path("name"));
    // Each field is set only when present, so the Bool fallback is never used here.
    if (f.Has("team")) a.team = static_cast<std::int32_t>(f.Integer("team", kInt32Min, kInt32Max));
    if (f.Has("baby")) a.baby = f.Bool("baby", false);
    if (f.Has("location")) a.location = f.Location("location");
    // For example, {"name": "a"} on its own names nothing to set and is refused.
    if (!a.team && !a.baby && !a.location) {
      Fields::Fail(where, "names nothing to set (give team, baby or location)");
    }
    action = a;
  } else if (verb == "drop_item") {
    DropItemAction a;
    a.name = NameValue(f.Required("name"), f.Path("name"));
    a.location = f.Location("location");
    a.has_item = f.Bool("has_item", true);
    a.egg = f.Bool("egg", true);
    // An absent hatches and a null hatches both give none.
    a.hatches = f.Has("hatches") ? f.StringOrNull("hatches") : (f.Find("hatches"), std::nullopt);
    action = a;
  } else if (verb == "mate") {
    MateAction a;
    // creature must be present but may be null, in which case the game is asked to mate with no
    // creature. mate may be absent or null.
    const json& creature = f.Required("creature");
    if (!creature.is_null()) a.creature = NameValue(creature, f.Path("creature"));
    const json* mate = f.Find("mate");
    if (mate && !mate->is_null()) a.mate = NameValue(*mate, f.Path("mate"));
    action = a;
  } else if (verb == "console") {
    ConsoleAction a;
    a.command = f.String("command");
    // An absent or null player means the server console.
    a.player = f.Has("player") ? f.StringOrNull("player") : (f.Find("player"), std::nullopt);
    a.admin = f.Bool("admin", true);
    action = a;
  } else if (verb == "rcon") {
    RconAction a;
    a.command = f.String("command");
    a.id = static_cast<std::int32_t>(f.OptionalInteger("id", kInt32Min, kInt32Max, 0));
    action = a;
  } else if (verb == "populate") {
    PopulateAction a;
    a.count = f.Integer("count", 0, kMaxPopulation);
    // The seed is limited to 0..int32 max and defaults to 1.
    a.seed = static_cast<std::uint64_t>(f.OptionalInteger("seed", 0, kInt32Max, 1));
    // Each fraction defaults to the value PopulateAction starts with.
    a.baby_fraction = f.Fraction("baby_fraction", a.baby_fraction);
    a.wild_fraction = f.Fraction("wild_fraction", a.wild_fraction);
    a.egg_layer_fraction = f.Fraction("egg_layer_fraction", a.egg_layer_fraction);
    if (const json* classes = f.Find("classes")) {
      if (!classes->is_array() || classes->empty() ||
          !std::all_of(classes->begin(), classes->end(),
                       [](const json& c) { return c.is_string(); })) {
        Fields::Fail(f.Path("classes"), "must be a non-empty list of class paths");
      }
      a.classes = classes->get<std::vector<std::string>>();
    } else {
      a.classes = DefaultPopulateClasses();
    }
    if (const json* area = f.Find("area")) {
      const bool numbers =
          area->is_array() && area->size() == 4 &&
          std::all_of(area->begin(), area->end(), [](const json& v) { return v.is_number(); });
      // Both minimums must be strictly below their maximums: [0, 0, 10, 10] passes, while [5, 0,
      // 5, 10] is refused.
      if (!numbers || (*area)[0].get<double>() >= (*area)[2].get<double>() ||
          (*area)[1].get<double>() >= (*area)[3].get<double>()) {
        Fields::Fail(f.Path("area"), "must be [min_x, min_y, max_x, max_y] with min < max");
      }
      for (int i = 0; i < 4; ++i) a.area[i] = (*area)[i].get<float>();
    }
    action = a;
  } else {
    // Reached for a verb that none of the branches above handle.
    Fields::Fail(where, "unknown action");
  }
  // Catches misspelt keys inside the action's own object.
  f.Finish();
  return action;
}

// Reads one entry of events. `until` bounds its second, so no event can fall after the run's last
// second.
Event ParseEvent(const json& value, std::size_t index, std::int64_t until) {
  const std::string where = "events[" + std::to_string(index) + "]";
  Fields f(value, where);
  Event event;
  event.index = index;
  // The second of the run at which the event happens, from 0 to until inclusive.
  event.at = f.Integer("at", 0, until);
  event.comment = f.OptionalString("comment", "");
  std::vector<std::string> verbs;
  // Only keys that are known verbs count here; other unknown keys are left for Finish.
  // nlohmann::json keeps object keys sorted, so verbs comes out in alphabetical order and the
  // message names the first two alphabetically.
  for (const auto& [key, unused] : value.items()) {
    if (Verbs().count(key)) verbs.push_back(key);
  }
  if (verbs.size() != 1) {
    std::string known;
    for (const auto& [verb, unused] : Verbs()) known += (known.empty() ? "" : ", ") + verb;
    Fields::Fail(where, verbs.empty()
                            ? "has no action (one of: " + known + ")"
                            : "has more than one action (" + verbs[0] + ", " + verbs[1] + ")");
  }
  event.verb = verbs[0];
  // The key is known to be present, so Find cannot return null; the lookup also marks the key as
  // used for Finish.
  event.action = ParseAction(event.verb, *f.Find(event.verb), f.Path(event.verb));
  // Any key besides at, comment and the one verb is refused here.
  f.Finish();
  return event;
}

// Names must mean one thing for the whole run: each creature and item is spawned or dropped once,
// and every later reference finds one spawned at an earlier or the same second.
void CheckNames(const std::vector<Event>& events) {
  // Creatures and items are checked separately, so a creature and an item may share a name.
  // Creatures made by populate are not entered here, so no event can name them.
  std::set<std::string> creatures;
  std::set<std::string> items;
  // Fails with a path naming the event and the field when `name` is not yet in `known`.
  auto need = [](const std::set<std::string>& known, const Event& e, const std::string& field,
                 const std::string& name, const char* what) {
    if (!known.count(name)) {
      Fields::Fail("events[" + std::to_string(e.index) + "]." + field,
                   std::string("no ") + what + " named \"" + name + "\" exists by second " +
                       std::to_string(e.at) + " (it must be created by an earlier event)");
    }
  };
  // Runs over the events already sorted by second, so events at the same second count in file
  // order. A reference that comes earlier in the file than a spawn at the same second is refused.
  for (const Event& e : events) {
    const std::string where = "events[" + std::to_string(e.index) + "]." + e.verb;
    if (const auto* spawn = std::get_if<SpawnAction>(&e.action)) {
      // insert reports a repeat, and a repeat is refused even when the first creature has died or
      // been destroyed by then.
      if (!creatures.insert(spawn->name).second) {
        Fields::Fail(where + ".name", "a creature named \"" + spawn->name + "\" already exists");
      }
    } else if (const auto* drop = std::get_if<DropItemAction>(&e.action)) {
      if (!items.insert(drop->name).second) {
        Fields::Fail(where + ".name", "an item named \"" + drop->name + "\" already exists");
      }
    } else if (const auto* named = std::get_if<NamedAction>(&e.action)) {
      // remove_item looks among dropped items; begin_play, die and destroy look among spawned
      // creatures.
      need(e.verb == "remove_item" ? items : creatures, e, e.verb, named->name,
           e.verb == "remove_item" ? "item" : "creature");
    } else if (const auto* set = std::get_if<SetAction>(&e.action)) {
      need(creatures, e, e.verb + ".name", set->name, "creature");
    } else if (const auto* mate = std::get_if<MateAction>(&e.action)) {
      // A null creature or mate is not checked, since it has no name.
      if (mate->creature) need(creatures, e, "mate.creature", *mate->creature, "creature");
      if (mate->mate) need(creatures, e, "mate.mate", *mate->mate, "creature");
    }
  }
}

}  // namespace

// Used when a populate action gives no classes; the list is built once, on first use.
const std::vector<std::string>& DefaultPopulateClasses() {
  static const std::vector<std::string> classes = {
      "/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP_C",
      "/Game/PrimalEarth/Dinos/Raptor/Raptor_Character_BP.Raptor_Character_BP_C",
      "/Game/PrimalEarth/Dinos/Trike/Trike_Character_BP.Trike_Character_BP_C",
      "/Game/PrimalEarth/Dinos/Stego/Stego_Character_BP.Stego_Character_BP_C",
      "/Game/PrimalEarth/Dinos/Rex/Rex_Character_BP.Rex_Character_BP_C",
      "/Game/PrimalEarth/Dinos/Parasaur/Parasaur_Character_BP.Parasaur_Character_BP_C",
  };
  return classes;
}

// Checks fields in this order and reports the first fault. Event errors come before a misspelt
// top-level key, because Finish runs after the events are read.
Scenario ParseScenario(const json& document) {
  Fields f(document, "");
  Scenario scenario;
  scenario.description = f.OptionalString("description", "");
  // Marks comment as known, whatever its type, so Finish accepts it.
  f.Find("comment");  // free text for the file's reader
  // Left unset when absent; RunScenario then takes the start time from its options.
  if (f.Has("start_time")) scenario.start_time = f.Integer("start_time", 0, 32503680000LL);
  scenario.until = f.Integer("until", 0, kMaxSeconds);
  // The timer ticks every this many seconds: 1 to 3600, default 1.
  scenario.timer_period = f.OptionalInteger("timer_period", 1, 3600, 1);
  // Checked before either key is read, so the message names the conflict rather than a type error.
  if (f.Has("config") && f.Has("config_text")) {
    Fields::Fail("config_text", "cannot be given together with config");
  }
  if (const json* config = f.Find("config")) {
    if (!config->is_object()) Fields::Fail("config", "must be an object (the config document)");
    // Stored as text, like write_config; config_text is taken as it is.
    scenario.config_text = config->dump(2) + "\n";
  }
  if (f.Has("config_text")) scenario.config_text = f.String("config_text");
  const json* events = f.Find("events");
  // With no events key, the run has no events, only ticks.
  if (events) {
    if (!events->is_array()) Fields::Fail("events", "must be a list of events");
    for (std::size_t i = 0; i < events->size(); ++i) {
      scenario.events.push_back(ParseEvent((*events)[i], i, scenario.until));
    }
  }
  // Refuses unknown top-level keys.
  f.Finish();
  // The sort is stable, so events at the same second keep file order. The runner advances one
  // iterator through this list and applies events in this order.
  std::stable_sort(scenario.events.begin(), scenario.events.end(),
                   [](const Event& a, const Event& b) { return a.at < b.at; });
  // Must follow the sort, so that names are checked in the order the run will apply them.
  CheckNames(scenario.events);
  return scenario;
}

// Every failure becomes a ScenarioError prefixed with the path, e.g. "x.json:
// events[3].spawn.name: is required".
Scenario LoadScenario(const std::filesystem::path& path) {
  // Binary mode, so the text reaches the parser unchanged.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScenarioError(path.string() + ": cannot open the file");
  std::stringstream text;
  text << in.rdbuf();
  json document;
  try {
    document = json::parse(text.str());
  } catch (const json::parse_error& error) {
    throw ScenarioError(path.string() + ": not valid JSON: " + error.what());
  }
  try {
    return ParseScenario(document);
  } catch (const ScenarioError& error) {
    throw ScenarioError(path.string() + ": " + error.what());
  }
}

}  // namespace tarnwick::sim
