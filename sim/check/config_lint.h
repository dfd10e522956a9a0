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

#include "sim/catalog/catalog.h"
#include "sim/check/findings.h"
#include "src/core/setting.h"

namespace sim::check {

struct ConfigLint {
  // One per mistake, each naming the key or entry and saying what to write instead: the first
  // kShownFindings kept, the rest counted.
  Findings warnings;
  // What cannot be verified here (a mod's path), which is no mistake, and what a number means
  // where an admin may have meant another unit: an IntervalToKill under a minute (seconds, not
  // minutes) and CheckForEggsRange in metres. The first kShownFindings kept, the rest counted.
  Findings notes;
  // Every IgnoreDinos entry a kept warning offers, in the order of the warnings.
  std::vector<std::string> offered;
};

// Settings the plugin accepts but that are almost certainly not what the admin meant: unknown
// keys (with the key most likely meant), IgnoreDinos entries that can never equal the blueprint
// path of a creature of the game (judged against `catalog` and the classes a run spawns,
// `known_classes`; with the entries to write where they can be derived), an IntervalToKill of 0
// or less, of more than a day or with a fraction, a MaxDroppedEggsNearby with a fraction, a
// CheckForEggsRange under a metre (surely meant in metres), and a mating gate switched on but
// off in effect or refusing every mating. Values the plugin would refuse outright are left to its
// own checks and not warned about again. Empty for a document that is not an object.
ConfigLint LintConfig(const nlohmann::json& document, const std::vector<std::string>& known_classes,
                      const catalog::Catalog& catalog = catalog::Catalog::Game());
// The same, adding to `lint` (which may hold warnings already: the text's).
void LintConfig(const nlohmann::json& document, const std::vector<std::string>& known_classes,
                ConfigLint& lint, const catalog::Catalog& catalog = catalog::Catalog::Game());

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

}  // namespace sim::check

#endif  // TARNWICK_SIM_CHECK_CONFIG_LINT_H_
