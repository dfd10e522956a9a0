// The descriptor of one setting of config.json: its key, the group it lives in, the type it is read
// as and its default. The read type fixes the rest: which JSON values a read accepts, the name a
// refusal gives the wanted type, and the range a number must lie in (signed 32-bit integer, 32-bit
// float). Every setting is declared once, in src/core/settings.h; the reads, the file's checks and
// the simulator's lint and tables all take it from there.
#ifndef TARNWICK_SRC_CORE_SETTING_H_
#define TARNWICK_SRC_CORE_SETTING_H_

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace tarnwick {

// The read type of a list of strings, in file order; its default is always the empty list.
struct StringList {};

// One setting. `group` names the object the key lives in (null: the document's top level); a
// setting of a group is read in two steps, the group first with an empty object as its default.
// `about` says what it does, for the tables an admin reads.
template <class T>
struct Setting {
  static_assert(std::is_same_v<T, bool> || std::is_same_v<T, std::int32_t> ||
                    std::is_same_v<T, float> || std::is_same_v<T, StringList>,
                "a setting is read as bool, std::int32_t, float or StringList");
  const char* key;
  const char* group;
  T fallback;
  const char* about = "";
};

// What a read of a Setting<T> gives.
template <class T>
using SettingValue = std::conditional_t<std::is_same_v<T, StringList>, std::vector<std::string>, T>;

// The type of a Setting<T> as the admin's tables name it.
template <class T>
constexpr const char* TypeName() {
  if constexpr (std::is_same_v<T, bool>) {
    return "boolean";
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    return "integer";
  } else if constexpr (std::is_same_v<T, float>) {
    return "number";
  } else {
    return "array of strings";
  }
}

}  // namespace tarnwick

#endif  // TARNWICK_SRC_CORE_SETTING_H_
