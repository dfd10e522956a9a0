#include "sim/server/preview_world.h"

#include <fmt/format.h>

#include <algorithm>
#include <type_traits>
#include <cmath>
#include <exception>
#include <set>
#include <sstream>

#include "sim/catalog/catalog.h"
#include "sim/check/ignore_dinos_lint.h"
#include "sim/game/facts.h"
#include "src/core/config.h"
#include "src/core/config_rules.h"
#include "src/core/settings.h"

namespace sim::server {

namespace {

using nlohmann::json;
namespace settings = tarnwick::settings;

// Enough classes to see every entry of a config of ordinary size at work, few enough that the
// world stays small whatever the file holds.
constexpr std::size_t kMostNamedClasses = 60;
// The longest stretch the preview plays: a check due later than this is shown as not yet run.
constexpr std::int64_t kLongestRun = 2 * 24 * 3600;
// Seconds the world keeps going after the last check is due.
constexpr std::int64_t kAfterChecks = 30;
// The egg-laying pair's team: a tribe's, so the plugin never culls it.
constexpr std::int32_t kTribe = 51234;
// Where the eggs go when the config gives the gate no range of its own: the example config's.
constexpr float kStandInRange = 1500.0f;
// Matings with eggs inside the range: enough to reach a maximum of this many eggs.
constexpr int kMostEggsInside = 8;

// The plugin's own read of a setting; none when it would refuse the value.
template <class T>
std::optional<T> Read(const json& document, const tarnwick::Setting<T>& setting) {
  try {
    return static_cast<T>(tarnwick::ReadSettingIn(document, setting));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

json ParsedOrNull(const std::string& text) {
  try {
    std::istringstream in(text);
    return tarnwick::ParseConfigStream(in);
  } catch (const std::exception&) {
    return nullptr;
  }
}

// The classes the config's IgnoreDinos entries name: each entry in the plugin's form, and each
// creature the check offers an entry for. In the order of the file.
std::vector<std::string> NamedClasses(const json& document, const check::ConfigCheck& check) {
  std::vector<std::string> classes;
  std::set<std::string> seen;
  const auto add = [&](const std::optional<std::string>& class_path) {
    if (class_path && seen.insert(*class_path).second) classes.push_back(*class_path);
  };
  const auto list = document.is_object() ? document.find(settings::kIgnoreDinos.key)
                                         : json::const_iterator();
  if (document.is_object() && list != document.end() && list->is_array()) {
    for (const json& entry : *list) {
      if (entry.is_string()) add(check::GameClassOf(entry.get<std::string>()));
    }
  }
  for (const std::string& offered : check.offered) add(check::GameClassOf(offered));
  return classes;
}

std::string LabelOf(const std::string& class_path) {
  if (const catalog::Creature* creature = catalog::Catalog::Game().ByPath(class_path)) {
    return creature->name;
  }
  const std::size_t slash = class_path.rfind('/');
  const std::size_t dot = class_path.find('.', slash);
  return class_path.substr(slash + 1, dot - slash - 1);
}

void AddClasses(PreviewWorld& world, const std::vector<std::string>& named) {
  std::vector<std::pair<std::string, bool>> classes;
  for (const std::string& path : named) {
    if (classes.size() == kMostNamedClasses) {
      ++world.classes_left_out;
    } else {
      classes.emplace_back(path, true);
    }
  }
  for (const std::string& path : catalog::CommonIslandClasses()) {
    if (std::none_of(classes.begin(), classes.end(),
                     [&path](const auto& c) { return c.first == path; })) {
      classes.emplace_back(path, false);
    }
  }
  std::set<std::string> labels;
  for (const auto& [path, named_by_config] : classes) {
    std::string label = LabelOf(path);
    for (int n = 2; !labels.insert(label).second; ++n) label = LabelOf(path) + " #" + std::to_string(n);
    world.classes.push_back({label, path, named_by_config, label + ": wild baby",
                             label + ": wild adult", label + ": tamed baby"});
  }
}

json Spawn(const std::string& name, const std::string& class_path, bool baby, std::int32_t team,
           float x) {
  return {{"at", 0},
          {"spawn",
           {{"name", name},
            {"class", class_path},
            {"baby", baby},
            {"team", team},
            {"location", {x, -50000.0f, 0.0f}}}}};
}

// The egg-laying pair far from everything else, and its matings: one with no eggs near, then one
// after each egg dropped inside the range, with two eggs lying outside it all along.
void AddEggPair(PreviewWorld& world, const std::optional<std::int32_t>& maximum, json& events) {
  const catalog::Creature* layer = catalog::Catalog::Game().Named("Dodo").front();
  world.pair_label = layer->name;
  const std::string& path = layer->class_path;
  const float r = world.range;
  events.push_back({{"at", 0},
                    {"spawn",
                     {{"name", "egg-layer"}, {"class", path}, {"team", kTribe}, {"lays_eggs", true},
                      {"location", {0.0f, 0.0f, 0.0f}}}}});
  events.push_back({{"at", 0},
                    {"spawn",
                     {{"name", "egg-layer's mate"}, {"class", path}, {"team", kTribe},
                      {"location", {50.0f, 0.0f, 0.0f}}}}});
  const auto egg = [&](std::int64_t at, const std::string& name, float distance) {
    events.push_back({{"at", at},
                      {"drop_item",
                       {{"name", name}, {"location", {distance, 0.0f, 0.0f}}, {"hatches", path}}}});
  };
  egg(1, "egg just outside the range", r * 1.05f);
  egg(1, "egg far outside the range", r * 2.0f);
  const auto mate = [&](std::int64_t at, int inside) {
    events.push_back(
        {{"at", at}, {"mate", {{"creature", "egg-layer"}, {"mate", "egg-layer's mate"}}}});
    world.matings.push_back({at, inside, 2});
  };
  mate(2, 0);
  const int inside = std::clamp(maximum.value_or(1), 1, kMostEggsInside);
  for (int k = 1; k <= inside; ++k) {
    const float distance = r * (0.1f + 0.8f * static_cast<float>(k) / static_cast<float>(inside));
    egg(2 + 2 * k - 1, "egg " + std::to_string(k) + " inside the range", distance);
    mate(2 + 2 * k, k);
  }
}

template <class T>
std::string AsRead(const json& document, const tarnwick::Setting<T>& setting) {
  const std::optional<T> value = Read(document, setting);
  if (!value) return std::string(setting.key) + " unreadable";
  if constexpr (std::is_same_v<T, bool>) {
    return std::string(setting.key) + (*value ? " true" : " false");
  } else {
    return fmt::format("{} {:g}", setting.key, static_cast<double>(*value));
  }
}

std::string GateAsRead(const json& document) {
  return AsRead(document, settings::kLimitDroppedEggCount) + ", " +
         AsRead(document, settings::kMaxDroppedEggsNearby) + ", " +
         AsRead(document, settings::kCheckForEggsRange);
}

}  // namespace

PreviewWorld BuildPreviewWorld(const std::string& config_text, const check::ConfigCheck& check) {
  PreviewWorld world;
  const json document = ParsedOrNull(config_text);
  const std::optional<std::int32_t> interval = Read(document, settings::kIntervalToKill);
  world.interval_from_config = interval.has_value();
  world.interval = interval.value_or(settings::kIntervalToKill.fallback);
  const std::optional<float> range = Read(document, settings::kCheckForEggsRange);
  world.gate = GateAsRead(document);
  world.range_from_config = range && *range > 0.0f && std::isfinite(*range);
  world.range = world.range_from_config ? *range : kStandInRange;

  AddClasses(world, NamedClasses(document, check));
  json events = json::array();
  float x = 0;
  for (const PreviewClass& c : world.classes) {
    events.push_back(Spawn(c.wild_baby, c.class_path, true, ::sim::kWildTeam, x));
    events.push_back(Spawn(c.wild_adult, c.class_path, false, ::sim::kWildTeam, x + 100));
    events.push_back(Spawn(c.tamed_baby, c.class_path, true, kTribe, x + 200));
    x += 1000;
  }
  AddEggPair(world, Read(document, settings::kMaxDroppedEggsNearby), events);

  const std::int64_t due = std::max<std::int64_t>(world.interval, 0);
  world.cut_short = due > kLongestRun;
  world.until = std::max<std::int64_t>(std::min(due, kLongestRun) + kAfterChecks,
                                       world.matings.back().at + kAfterChecks);
  world.scenario = {{"description", "tarnwick-sim preview: the config in force for the whole run"},
                    {"start_time", 1800000000},
                    {"until", world.until},
                    {"events", events}};
  return world;
}

}  // namespace sim::server
