// The configuration document and its reads. `config` is read from
// <current dir>/ArkApi/Plugins/Tarnwick/config.json by ReadConfig, at load and on "tw.reload".
// Every setting is read from it by key, with a default, at the moment it is needed.
#ifndef TARNWICK_SRC_CORE_CONFIG_H_
#define TARNWICK_SRC_CORE_CONFIG_H_

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace Tarnwick {

// JSON null from the library's load until the first successful ReadConfig. Written only by
// ReadConfig; read on the game server's thread, so it has no lock.
extern nlohmann::json config;

// The file's path below the server's current directory.
inline constexpr std::string_view kConfigPath = "/ArkApi/Plugins/Tarnwick/config.json";

// Reads the whole file into a staging document, checks it, and only then replaces `config`. On
// any failure `config` keeps its previous contents in full. Throws std::runtime_error
// "Can't open config.json" when the file cannot be opened, the JSON library's parse_error for
// text that is not JSON, and std::runtime_error naming the key and the fault (e.g.
// "IgnoreDinos[2]: type must be string, but is number") for a document its readers would refuse.
void ReadConfig();

// Throws std::runtime_error naming the first setting that a typed read would refuse, or that lies
// outside the range of its type. Absent keys and unknown keys are fine.
void ValidateConfig(const nlohmann::json& document);

// Typed read with default of a top-level setting, by the JSON library's value() rules: the
// default for an absent key; a type_error for a present value of the wrong type (null included)
// or a document that is not an object.
template <class T>
T ReadSetting(const char* key, const T& fallback) {
  return config.value(key, fallback);
}

// The group `key` of the document, read in place with an empty object as its default. A
// document that is not an object throws type_error 306. The result may be of any JSON type; a
// non-object makes the next read from it fail.
const nlohmann::json& ReadGroup(const char* key);

// Typed read with default from a group read by ReadGroup.
template <class T>
T ReadGroupSetting(const char* group, const char* key, const T& fallback) {
  return ReadGroup(group).value(key, fallback);
}

// True when the list of strings `key` (default: empty) holds `text` exactly. Read in place; the
// list's type is checked in full first, as a read of the whole list would, so a list holding a
// non-string throws type_error 302 even when an earlier entry matches.
bool StringListContains(const char* key, std::string_view text);

}  // namespace Tarnwick

#endif  // TARNWICK_SRC_CORE_CONFIG_H_
