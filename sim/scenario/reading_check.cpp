#include "sim/scenario/reading_check.h"

namespace sim::scenario {

using check::ConfigCheck;

namespace {

using Found = session::ConfigReading::Found;

// The check of a reading that holds no file; none when it holds one.
std::optional<ConfigCheck> Unopened(const session::ConfigReading& reading) {
  switch (reading.found()) {
    case Found::kFile:
      return std::nullopt;
    case Found::kMissing:
      return ConfigCheck{};  // the check's verdict on no file: missing
    case Found::kNotRegular:
    case Found::kFailed:
      break;
  }
  ConfigCheck check;
  check.verdict = ConfigCheck::Verdict::kUnreadable;
  check.reason = "Can't open config.json";  // the plugin's words for any file it cannot open
  return check;
}

}  // namespace

ConfigCheck CheckReading(const session::ConfigReading& reading) {
  if (std::optional<ConfigCheck> check = Unopened(reading)) return *check;
  return check::CheckConfigFile(reading.file());
}

ConfigCheck CheckReading(const session::ConfigReading& reading,
                         const std::vector<std::string>& known_classes) {
  if (std::optional<ConfigCheck> check = Unopened(reading)) return *check;
  return check::CheckConfigFile(reading.file(), known_classes);
}

}  // namespace sim::scenario
