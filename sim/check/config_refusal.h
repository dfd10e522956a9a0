// What the check says beside the plugin's refusal of a config it can read: what to write in place
// of a value of the wrong type, and what the plugin, which loads with such a file at server start
// (and refuses it on reload), then stops doing and what goes on.
#ifndef TARNWICK_SIM_CHECK_CONFIG_REFUSAL_H_
#define TARNWICK_SIM_CHECK_CONFIG_REFUSAL_H_

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace sim::check {

// Beside each of `problems` (FindConfigProblems' messages for `document`), what to write instead
// where it refuses a setting's value by its type: "write 300 without quotes", "write true without
// quotes", "write true or false"; empty where there is nothing better to say.
std::vector<std::string> AdviseOnTypes(const nlohmann::json& document,
                                       const std::vector<std::string>& problems);

// What the plugin, loaded at server start with `document`, does where a read fails: one line for
// the culling, one for the mating gate, each saying what stops and what goes on. `named` is
// ConfigProblems::named for the document: the settings whose reads fail.
std::vector<std::string> Consequences(const nlohmann::json& document,
                                      const std::vector<std::string>& named);

}  // namespace sim::check

#endif  // TARNWICK_SIM_CHECK_CONFIG_REFUSAL_H_
