// The built-in world of `tarnwick-sim preview`: for every creature class the admin's config names
// (and a few common ones) a wild baby, a wild adult and a tamed baby, all beginning play at once;
// an egg-laying pair that mates again and again while fertile eggs are dropped around it, closer
// in and farther out than the configured range; played past IntervalToKill. The config is in force
// for the whole run: the world never writes config.json.
#ifndef TARNWICK_SIM_SERVER_PREVIEW_WORLD_H_
#define TARNWICK_SIM_SERVER_PREVIEW_WORLD_H_

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "sim/check/config_check.h"

namespace sim::server {

// One creature class of the world, with the names of its three creatures.
struct PreviewClass {
  std::string label;       // the catalog's name, or the asset's for a class it does not hold
  std::string class_path;
  bool named_by_config;    // an IgnoreDinos entry names it (rightly or not)
  std::string wild_baby, wild_adult, tamed_baby;
};

// One mating of the egg-laying pair, and the eggs lying around it at that moment.
struct PreviewMating {
  std::int64_t at = 0;
  int eggs_inside = 0;   // fertile eggs closer than the configured range
  int eggs_outside = 0;  // fertile eggs farther than it
};

struct PreviewWorld {
  nlohmann::json scenario;  // in the scenario file's form
  std::vector<PreviewClass> classes;
  std::size_t classes_left_out = 0;  // named by the config beyond what the world holds
  std::string pair_label;            // the egg-layer's class, for people
  float range = 0;                   // where the eggs were put: the configured range, or a stand-in
  bool range_from_config = false;
  std::vector<PreviewMating> matings;
  // "LimitDroppedEggCount true, MaxDroppedEggsNearby 3, CheckForEggsRange 1500", as read.
  std::string gate;
  std::int32_t interval = 0;          // IntervalToKill as the plugin reads it (300 when it cannot)
  bool interval_from_config = false;  // false: the plugin cannot read it
  std::int64_t until = 0;
  bool cut_short = false;  // IntervalToKill is longer than the longest run the preview plays
};

// The world for a config whose text and check are given (the text may be no JSON at all: the
// world then uses the settings' defaults).
PreviewWorld BuildPreviewWorld(const std::string& config_text, const check::ConfigCheck& check);

}  // namespace sim::server

#endif  // TARNWICK_SIM_SERVER_PREVIEW_WORLD_H_
