// A config's check as one JSON object, for scripts and for the check in a browser: the same
// verdict, lines and offered entries that PrintConfigCheck writes as text.
#ifndef TARNWICK_SIM_CHECK_CONFIG_CHECK_JSON_H_
#define TARNWICK_SIM_CHECK_CONFIG_CHECK_JSON_H_

#include <nlohmann/json.hpp>
#include <string>

#include "sim/check/config_check.h"

namespace sim::check {

// {"verdict", "verdict_line", "hint", "reason", "consequences", "problems", "advice",
// "more_problems", "warnings", "more_warnings", "notes", "more_notes", "offered"}; the lines as the
// text shows them ("advice" beside each problem, "" where there is none; "more_..." how many past
// those listed), "hint" and "reason" null where the text has none.
nlohmann::ordered_json ConfigCheckToJson(const ConfigCheck& check);

}  // namespace sim::check

#endif  // TARNWICK_SIM_CHECK_CONFIG_CHECK_JSON_H_
