// Reading a scenario's JSON: the fields of one object, with the messages that name the field's
// path ("events[3].spawn.team: must be an integer, not \"wild\""). Every fault throws
// ScenarioError.
#ifndef TARNWICK_SIM_SCENARIO_SCENARIO_FIELDS_H_
#define TARNWICK_SIM_SCENARIO_SCENARIO_FIELDS_H_

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "src/host/game_types.h"

namespace sim::scenario {

inline constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// A value as the messages show it: its JSON text, cut short.
std::string Shown(const nlohmann::json& value);

// Reads the fields of one JSON object, remembering which were used, so that Finish() can refuse
// the keys nobody reads (a misspelt "baby" must not silently become the default).
class ScenarioFields {
 public:
  // Throws unless `object` is an object. `path`: where it is, "" for the top level.
  ScenarioFields(const nlohmann::json& object, std::string path);

  [[noreturn]] static void Fail(const std::string& where, const std::string& what);

  std::string Path(const std::string& key) const;
  bool Has(const std::string& key) const { return object_.contains(key); }

  // The value, or null when absent; the key counts as read either way.
  const nlohmann::json* Find(const std::string& key);
  const nlohmann::json& Required(const std::string& key);
  std::string String(const std::string& key);
  std::string OptionalString(const std::string& key, const std::string& fallback);
  // A key that must be present and is either a string or null.
  std::optional<std::string> StringOrNull(const std::string& key);
  // A creature class: a class path as given, or a name of the game's catalog turned into its
  // creature's path; null for a creature without a class.
  std::optional<std::string> ClassOrNull(const std::string& key);
  std::int64_t Integer(const std::string& key, std::int64_t min, std::int64_t max);
  std::int64_t OptionalInteger(const std::string& key, std::int64_t min, std::int64_t max,
                               std::int64_t fallback);
  bool Bool(const std::string& key, bool fallback);
  double Fraction(const std::string& key, double fallback);
  // [x, y, z]; the origin when absent.
  FVector Location(const std::string& key);

  // Throws for the first key that nothing read.
  void Finish() const;

 private:
  const nlohmann::json& object_;
  std::string path_;
  std::set<std::string> used_;
};

// A creature or item name: a non-empty string.
std::string NameValue(const nlohmann::json& value, const std::string& where);

// The value of a verb without arguments: true, null or {}.
void NoArguments(const nlohmann::json& value, const std::string& where);

// The class path `text` stands for: itself when it is a path (it holds a /, or is empty), else
// the path of the catalog's creature of that name. Throws ScenarioError at `where` for a name
// that fits no creature or several.
std::string ClassPathOf(const std::string& text, const std::string& where);

}  // namespace sim::scenario

#endif  // TARNWICK_SIM_SCENARIO_SCENARIO_FIELDS_H_
