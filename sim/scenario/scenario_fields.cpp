/*
 * Reads typed, range-checked fields from one JSON object of a scenario and turns any fault into a
 * ScenarioError that names the field's dotted path. Every accessor goes through Find, which marks
 * the key as used, so Finish, called after all reads, can reject the keys nothing asked for.
 * Accessors throw at the first fault. Free helpers cover values that are not object fields:
 * creature names, verbs without arguments, and class names resolved through the game's catalog.
 */
#include "sim/scenario/scenario_fields.h"

#include <algorithm>

#include "sim/catalog/catalog.h"
#include "sim/scenario/scenario.h"

namespace sim::scenario {

using nlohmann::json;

// Dumps longer than 60 characters are cut to 57 plus "...", which keeps 60 in all.
std::string Shown(const json& value) {
  std::string text = value.dump();
  if (text.size() > 60) text = text.substr(0, 57) + "...";
  return text;
}

// An object that is not a JSON object fails at once; with an empty path, the message names it
// "scenario".
ScenarioFields::ScenarioFields(const json& object, std::string path)
    : object_(object), path_(std::move(path)) {
  if (!object_.is_object()) {
    Fail(path_.empty() ? "scenario" : path_, "must be an object, not " + Shown(object_));
  }
}

void ScenarioFields::Fail(const std::string& where, const std::string& what) {
  throw ScenarioError(where + ": " + what);
}

// Gives "at" at the top level and, for example, "events[3].at" for path "events[3]".
std::string ScenarioFields::Path(const std::string& key) const {
  return path_.empty() ? key : path_ + "." + key;
}

// The key is marked as used even when it is absent.
const json* ScenarioFields::Find(const std::string& key) {
  used_.insert(key);
  const auto it = object_.find(key);
  return it == object_.end() ? nullptr : &*it;
}

const json& ScenarioFields::Required(const std::string& key) {
  const json* value = Find(key);
  if (!value) Fail(Path(key), "is required");
  return *value;
}

std::string ScenarioFields::String(const std::string& key) {
  const json& value = Required(key);
  if (!value.is_string()) Fail(Path(key), "must be a string, not " + Shown(value));
  return value.get<std::string>();
}

// An absent key gives the fallback; a present key that is not a string fails.
std::string ScenarioFields::OptionalString(const std::string& key, const std::string& fallback) {
  return Has(key) ? String(key) : (Find(key), fallback);
}

std::optional<std::string> ScenarioFields::StringOrNull(const std::string& key) {
  const json& value = Required(key);
  if (value.is_null()) return std::nullopt;
  if (!value.is_string()) Fail(Path(key), "must be a string or null, not " + Shown(value));
  return value.get<std::string>();
}

// Empty text, or text holding a '/', is taken as a class path as it is. Any other text must match
// exactly one catalog creature: none and several both fail, the second listing the matching names.
std::string ClassPathOf(const std::string& text, const std::string& where) {
  if (text.empty() || text.find('/') != std::string::npos) return text;
  const std::vector<const catalog::Creature*> named = catalog::Catalog::Game().Named(text);
  if (named.size() == 1) return named.front()->class_path;
  if (named.empty()) {
    ScenarioFields::Fail(where, "\"" + text +
                                    "\" is no creature of the game's catalog (tarnwick-sim classes "
                                    "lists them) and no class path");
  }
  std::string names;
  for (const catalog::Creature* creature : named) {
    names += (names.empty() ? "" : ", ") + creature->name;
  }
  ScenarioFields::Fail(where, "\"" + text + "\" fits several creatures (" + names +
                                  "): give the creature's name as the catalog writes it");
}

std::optional<std::string> ScenarioFields::ClassOrNull(const std::string& key) {
  const std::optional<std::string> text = StringOrNull(key);
  if (!text) return std::nullopt;
  return ClassPathOf(*text, Path(key));
}

// A JSON unsigned value above `max` is caught before get<std::int64_t>, which could wrap values
// past the signed range. Example: 5000 with bounds 1 to 3600 fails.
std::int64_t ScenarioFields::Integer(const std::string& key, std::int64_t min, std::int64_t max) {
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

std::int64_t ScenarioFields::OptionalInteger(const std::string& key, std::int64_t min,
                                             std::int64_t max, std::int64_t fallback) {
  // An absent key is marked as used and gives the fallback, with no range check on it.
  if (!Has(key)) return Find(key), fallback;
  return Integer(key, min, max);
}

// An absent key gives the fallback; null or any non-boolean fails.
bool ScenarioFields::Bool(const std::string& key, bool fallback) {
  const json* value = Find(key);
  if (!value) return fallback;
  if (!value->is_boolean()) Fail(Path(key), "must be true or false, not " + Shown(*value));
  return value->get<bool>();
}

// Both ends count, so 0 and 1 are accepted; any non-number fails.
double ScenarioFields::Fraction(const std::string& key, double fallback) {
  const json* value = Find(key);
  if (!value) return fallback;
  if (!value->is_number() || value->get<double>() < 0.0 || value->get<double>() > 1.0) {
    Fail(Path(key), "must be a number from 0 to 1, not " + Shown(*value));
  }
  return value->get<double>();
}

// An absent key gives a default FVector. Each coordinate is read as a float.
FVector ScenarioFields::Location(const std::string& key) {
  const json* value = Find(key);
  if (!value) return FVector{};
  if (!value->is_array() || value->size() != 3 ||
      !std::all_of(value->begin(), value->end(), [](const json& v) { return v.is_number(); })) {
    Fail(Path(key), "must be [x, y, z] (three numbers), not " + Shown(*value));
  }
  return FVector{(*value)[0].get<float>(), (*value)[1].get<float>(), (*value)[2].get<float>()};
}

// Fails on the first unread key in the object's key order.
void ScenarioFields::Finish() const {
  for (const auto& [key, value] : object_.items()) {
    if (!used_.count(key)) Fail(Path(key), "is not a known field here");
  }
}

std::string NameValue(const json& value, const std::string& where) {
  if (!value.is_string() || value.get<std::string>().empty()) {
    ScenarioFields::Fail(
        where, "must be a creature or item name (a non-empty string), not " + Shown(value));
  }
  return value.get<std::string>();
}

// false, a non-empty object or any other value fails.
void NoArguments(const json& value, const std::string& where) {
  if (!value.is_null() && value != json(true) && !(value.is_object() && value.empty())) {
    ScenarioFields::Fail(where, "takes no arguments: use true, null or {}");
  }
}

}  // namespace sim::scenario
