// tarnwick-settings: prints every setting of src/core/settings.h as JSON, for the scripts that
// derive the README's table of settings and the bad configuration corpus from them:
//
//   {"settings": [{"key": "IntervalToKill", "group": null, "type": "integer", "default": 300,
//                  "about": "..."}, ...]}
//
// in the order of src/core/settings.h; "type" is "boolean", "integer" (signed 32-bit), "number"
// (32-bit float) or "array of strings". Exits 1 when the output cannot be written.
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <type_traits>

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
  return {{"settings", list}};
}

}  // namespace

int main() {
  std::cout << SettingsAsJson().dump(2) << '\n';
  std::cout.flush();
  if (!std::cout) {
    std::fputs("tarnwick-settings: cannot write the settings to standard output\n", stderr);
    return 1;
  }
  return 0;
}
