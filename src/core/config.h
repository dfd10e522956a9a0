// The configuration document and its reads. `config` is read from
// <current dir>/ArkApi/Plugins/Tarnwick/config.json by ReadConfig, at load and on "tw.reload".
// Every setting is read from it by key, with a default, at the moment it is needed.
#ifndef TARNWICK_SRC_CORE_CONFIG_H_
#define TARNWICK_SRC_CORE_CONFIG_H_

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "src/core/config_rules.h"
#include "src/core/setting.h"

// Inlined where a setting is read, whatever the compiler would choose: the setting's group and
// key are constants there, and the read is one lookup of its key (two for a group's) in place.
#if defined(_MSC_VER)
#define TW_READ_INLINE __forceinline
#else
#define TW_READ_INLINE inline __attribute__((always_inline))
#endif

namespace tarnwick {

// The document in force: JSON null from the library's load until the first successful read.
// Read-only here: it is written only by ReadConfig, ReadConfigAtLoad and ReplaceConfig, so that
// whatever is derived from it (the index of StringListContains) knows when it changed. Read on
// the game server's thread, so it has no lock.
extern const nlohmann::json& config;

// Puts `document` in force in place of the document, as a successful read does, without a file:
// for tests and tools that build the document themselves.
void ReplaceConfig(nlohmann::json document);

// The file's path below the server's current directory.
inline constexpr std::string_view kConfigPath = "/ArkApi/Plugins/Tarnwick/config.json";

// The full path of the file: the host's current directory followed by kConfigPath.
std::string ConfigFilePath();

// The reload's read. Reads the whole file into a staging document, checks it, and only then
// replaces `config`. On any failure `config` keeps its previous contents in full. Throws
// std::runtime_error "Can't open config.json" when the file cannot be opened, the JSON library's
// parse_error for text that is not JSON, and std::runtime_error naming the first key and its fault
// (e.g. "IgnoreDinos[2]: type must be string, but is number") for a document its readers would
// refuse.
void ReadConfig();

// The read at load. A file that cannot be opened or is not JSON throws std::runtime_error with
// the reason followed by the path that was tried, and leaves `config` as it was. A document that
// parses is kept even when some of its values would be refused: those settings fail where they are
// read, and "tw.reload" stays available to mend the file. Returns the first `keep` such problems
// and how many there are (see FindConfigProblems): a file of millions of wrong entries costs
// `keep` messages, not one each.
ConfigProblems ReadConfigAtLoad(std::size_t keep);

// Typed read with default of `key` in `object`, by the JSON library's value() rules: the default
// for an absent key; SettingReadError for a present value of the wrong type (null included) or an
// object that is not a JSON object. A number outside the range of a signed 32-bit integer or a
// 32-bit float, read as one, throws std::out_of_range instead of giving a value it does not hold.
// `group` names the object for these messages (null: the document itself).
template <class T>
TW_READ_INLINE T ReadFrom(const nlohmann::json& object, const char* group, const char* key,
                          const T& fallback) {
  const auto* members = object.get_ptr<const nlohmann::json::object_t*>();
  if (!members) ThrowNotAnObject(object, group);
  const auto it = members->find(MemberKey{key});
  if (it == members->end()) return fallback;
  const nlohmann::json& value = it->second;
  // A value of the very type the setting is read as gives itself, and nothing can fail: taken in
  // place, so that the read stays small enough to be inlined where a setting is read. Anything
  // else goes through the library's conversion, as before.
  if constexpr (std::is_same_v<T, bool>) {
    if (const auto* held = value.get_ptr<const nlohmann::json::boolean_t*>()) return *held;
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    if (const auto* held = value.get_ptr<const nlohmann::json::number_unsigned_t*>();
        held && *held <= static_cast<nlohmann::json::number_unsigned_t>(kMax)) {
      return static_cast<std::int32_t>(*held);
    }
  }
  return ReadPresent<T>(value, group, key);
}

// The default of `setting`, as the type its read gives.
template <class T>
decltype(auto) FallbackOf(const Setting<T>& setting) {
  if constexpr (std::is_same_v<T, StringList>) {
    return std::vector<std::string>();
  } else {
    return (setting.fallback);
  }
}

// Typed read with default of `setting` in `document`, a whole configuration document: for a
// setting of a group, the group first (GroupIn), then the key in it.
template <class T>
SettingValue<T> ReadSettingIn(const nlohmann::json& document, const Setting<T>& setting) {
  const nlohmann::json& object = setting.group ? GroupIn(document, setting.group) : document;
  return ReadFrom(object, setting.group, setting.key, FallbackOf(setting));
}

// Typed read with default of `setting` in the document in force, at the moment it is needed, as
// ReadSettingIn reads it.
template <class T>
TW_READ_INLINE SettingValue<T> ReadSetting(const Setting<T>& setting) {
  if (setting.group) {
    return ReadFrom(GroupIn(config, setting.group), setting.group, setting.key,
                    FallbackOf(setting));
  }
  return ReadFrom(config, nullptr, setting.key, FallbackOf(setting));
}

// True when the list of strings `setting` (of the top level; default: empty) holds `text` exactly:
// same length, same bytes. Decides as ScanStringList does on the document in force, in time
// independent of the list's length: the list is indexed at its first test after each write of the
// document. A list that is not a list of strings (or a document that is not an object) is scanned
// at every test, and so fails as ScanStringList does.
bool StringListContains(const Setting<StringList>& setting, std::string_view text);

// The plain reading of the list, entry by entry, in place. The list's type is checked in full
// first, as a read of the whole list would: a document that is not an object, a list that is not
// an array, or one that holds a non-string even after an entry that matches, throws
// SettingReadError naming the setting ("IgnoreDinos[2]: type must be string, but is number").
bool ScanStringList(const Setting<StringList>& setting, std::string_view text);

}  // namespace tarnwick

#endif  // TARNWICK_SRC_CORE_CONFIG_H_
