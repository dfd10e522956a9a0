// tarnwick-settings: prints every setting of src/core/settings.h and every exit status of
// sim/server/exit_status.h as JSON, for the scripts that derive the README's tables of settings
// and of exit statuses and the bad configuration corpus from them:
//
//   {"settings": [{"key": "IntervalToKill", "group": null, "type": "integer", "default": 300,
//                  "about": "..."}, ...],
//    "exit_statuses": [{"status": 0, "meaning": "..."}, ...]}
//
// each in the order of its header; "type" is "boolean", "integer" (signed 32-bit), "number"
// (32-bit float) or "array of strings". Exits kFailed (1) when the output cannot be written.
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <type_traits>

#include "sim/server/exit_status.h"
#include "src/core/settings.h"

namespace {

using nlohmann::json;

json SettingsAsJson() {
  json list = json::array();
  tarnwick::ForEachSetting([&list](const auto& setting) {
    using T = std::remove_cvref_t<decltype(setting.fallback)>;
    json fallback;
    if constexpr (std::is_same_v<T, tarnwick::StringList>) {
      fallback = json::array();
    } else {
      fallback = setting.fallback;
    }
    list.push_back({{"key", setting.key},
                    {"group", setting.group ? json(setting.group) : json(nullptr)},
                    {"type", tarnwick::TypeName<T>()},
                    {"default", fallback},
                    {"about", setting.about}});
  });
  return list;
}

json ExitStatusesAsJson() {
  json list = json::array();
  for (const sim::server::ExitStatusRow& row : sim::server::kExitStatuses) {
    list.push_back({{"status", sim::server::ExitCode(row.status)}, {"meaning", row.meaning}});
  }
  return list;
}

}  // namespace

int main() {
  using sim::server::ExitCode;
  using sim::server::ExitStatus;
  const json document = {{"settings", SettingsAsJson()}, {"exit_statuses", ExitStatusesAsJson()}};
  std::cout << document.dump(2) << '\n';
  std::cout.flush();
  if (!std::cout) {
    std::fputs("tarnwick-settings: cannot write the settings to standard output\n", stderr);
    return ExitCode(ExitStatus::kFailed);
  }
  return ExitCode(ExitStatus::kOk);
}
