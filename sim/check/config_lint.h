// The config lint of tarnwick-sim: settings the plugin accepts but that are almost certainly not
// what the admin meant, because they silently change nothing or cost creatures. Values are read
// with the plugin's own typed reads and compared with the paths its own blueprint rule builds.
#ifndef TARNWICK_SIM_CHECK_CONFIG_LINT_H_
#define TARNWICK_SIM_CHECK_CONFIG_LINT_H_

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "src/core/setting.h"

namespace sim::server {

// One warning per mistake, each naming the key or entry and saying what to write instead:
// unknown keys (with the key most likely meant), IgnoreDinos entries that can never equal a
// blueprint path of the game's form (with the corrected string where it can be derived, from the
// entry or from `known_classes`), an IntervalToKill of 0 or less, of more than a day or with a
// fraction, a MaxDroppedEggsNearby with a fraction, and a mating gate switched on but off in
// effect or refusing every mating. Values the plugin would refuse outright are left to its own
// checks and not warned about again. Empty for a document that is not an object.
std::vector<std::string> LintConfig(const nlohmann::json& document,
                                    const std::vector<std::string>& known_classes);
// The same, knowing the default population's classes.
std::vector<std::string> LintConfig(const nlohmann::json& document);

// The value of `setting` as written in `document`, or null when it is absent (or its group is not
// an object).
template <class T>
const nlohmann::json* Written(const nlohmann::json& document, const tarnwick::Setting<T>& setting) {
  const nlohmann::json* object = &document;
  if (setting.group) {
    const auto group = document.find(setting.group);
    if (group == document.end() || !group->is_object()) return nullptr;
    object = &*group;
  }
  const auto it = object->find(setting.key);
  return it == object->end() ? nullptr : &*it;
}

// The blueprint path the plugin builds for a creature of the class `class_path` (UTF-8), as its
// IgnoreDinos test compares it: by the plugin's own rule and UTF-16 to UTF-8 conversion.
std::string BlueprintPathFor(std::string_view class_path);

// The number of single-character insertions, deletions, substitutions and swaps of neighbours
// that turn `a` into `b`, letter case ignored (ASCII).
std::size_t EditDistance(std::string_view a, std::string_view b);

}  // namespace sim::server

#endif  // TARNWICK_SIM_CHECK_CONFIG_LINT_H_
