/*
 * Turns a ConfigCheck into one JSON object whose keys keep the order written below, with null
 * standing in for an empty reason or an absent hint.
 */
#include "sim/check/config_check_json.h"

namespace sim::check {

nlohmann::ordered_json ConfigCheckToJson(const ConfigCheck& check) {
  // An empty string becomes null rather than "", so scripts can test "reason" for null.
  const auto or_null = [](const std::string& text) {
    return text.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(text);
  };
  nlohmann::ordered_json hint = nullptr;
  // The hint's place is rendered to text by PlaceText.
  if (check.hint) hint = {{"at", PlaceText(check.hint->at)}, {"what", check.hint->what}};
  // Because ordered_json keeps insertion order, the keys appear exactly as listed here.
  return {{"verdict", VerdictName(check.verdict)},
          {"verdict_line", VerdictLine(check)},
          {"hint", hint},
          {"reason", or_null(check.reason)},
          {"consequences", check.consequences},
          {"problems", check.problems},
          {"advice", check.advice},
          {"more_problems", check.more_problems},
          {"warnings", check.warnings},
          {"more_warnings", check.more_warnings},
          {"notes", check.notes},
          {"more_notes", check.more_notes},
          {"offered", check.offered}};
}

}  // namespace sim::check
