// What the plugin read of config.json (a ConfigReading) judged by the config check: the copy the
// plugin read, by the plugin's own reader and rules, then linted; a reading the plugin could not
// open is missing or unreadable, in the plugin's words. `run` and `serve` judge every reading so.
#ifndef TARNWICK_SIM_SCENARIO_READING_CHECK_H_
#define TARNWICK_SIM_SCENARIO_READING_CHECK_H_

#include <string>
#include <vector>

#include "sim/check/config_check.h"
#include "sim/session/config_reading.h"

namespace sim::scenario {

// `known_classes` as for CheckConfigFile; without them, the default population's.
check::ConfigCheck CheckReading(const session::ConfigReading& reading);
check::ConfigCheck CheckReading(const session::ConfigReading& reading,
                                const std::vector<std::string>& known_classes);

}  // namespace sim::scenario

#endif  // TARNWICK_SIM_SCENARIO_READING_CHECK_H_
