// The rules of the configuration file, without any state: how the file is read into a document,
// and which values the plugin's readers would refuse. The plugin's reads and reloads use them, and
// so does the simulator's config check, so both always judge a file alike.
#ifndef TARNWICK_SRC_CORE_CONFIG_RULES_H_
#define TARNWICK_SRC_CORE_CONFIG_RULES_H_

#include <cstddef>
#include <istream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// Reads one JSON value from the file at `path` (a UTF-8 byte-order mark is skipped; text after
// the value is never read). Throws std::runtime_error "Can't open config.json" when the file
// cannot be opened or is not a regular file (a folder, a FIFO, a device: none is read from, so
// the read never blocks), the JSON library's parse_error when the text is not JSON, and
// std::system_error when reading the opened file fails.
nlohmann::json ParseConfigFile(const std::string& path);

// Reads one JSON value from `in`, as ParseConfigFile does from the file it opened: the same
// reader, the same errors, text after the value never read. A value that breaks off (a fault in
// the text, or memory running out) goes by ReleaseDocument.
nlohmann::json ParseConfigStream(std::istream& in);

// Empties `document` container by container, deepest first, allocating nothing, so that what is
// left of it goes at once. The JSON library's own teardown first moves every child of a container
// into a list of its own: as much memory again as a long list takes, which after a failed
// allocation is not there, and which a destructor cannot report. A container nested deeper than
// a config ever is (128 levels) goes by the library's teardown, with its parent.
void ReleaseDocument(nlohmann::json& document) noexcept;

// Every value of `document` that a typed read of the plugin would refuse, or that lies outside
// the range of the type it is read as, one message each, for the settings of
// src/core/settings.h in their order there (e.g. "IgnoreDinos[2]: type must be string, but is
// number"; a group that is not an object, where its first setting stands). A document that is not
// an object gives one message. Absent keys and unknown keys are fine. Empty when nothing is wrong.
std::vector<std::string> FindConfigProblems(const nlohmann::json& document);

// The first `keep` messages of FindConfigProblems, and how many there are in all: a file of
// millions of wrong entries costs `keep` messages, not one per entry. `named` lists, each once and
// however many messages there are, what the messages name: settings as SettingName gives them
// ("DroppedEggs.MaxDroppedEggsNearby", "IgnoreDinos" for any of its entries), a group that is not
// an object ("DroppedEggs"), or "config.json" for a document that is not an object. A read of a
// setting fails exactly when it, its group or the document is named.
struct ConfigProblems {
  std::vector<std::string> first;
  std::size_t total = 0;
  std::vector<std::string> named;
};
ConfigProblems FindConfigProblems(const nlohmann::json& document, std::size_t keep);

// Throws std::runtime_error with the first of FindConfigProblems, if any.
void ValidateConfig(const nlohmann::json& document);

// How messages name the setting `key` of `group` (null: the top level): "IntervalToKill",
// "DroppedEggs.MaxDroppedEggsNearby".
std::string SettingName(const char* group, const char* key);

// The range part of a read as a signed 32-bit integer or as a 32-bit float: throws
// std::out_of_range naming the setting ("DroppedEggs.MaxDroppedEggsNearby: 1e+12 is outside the
// signed 32-bit range") when `value` is a number its type cannot hold. Values of other kinds pass:
// their type is the typed read's own business. `group` may be null for a top-level setting.
void RequireInt32Range(const nlohmann::json& value, const char* group, const char* key);
void RequireFloatRange(const nlohmann::json& value, const char* group, const char* key);

// A typed read that its value, or the object it reads from, refuses. what() names the setting
// the way the file's checks do: "IntervalToKill: type must be number, but is string",
// "IgnoreDinos[2]: type must be string, but is number", "DroppedEggs: type must be object, but is
// number", and "config.json: type must be object, but is array" for a document that is not an
// object.
class SettingReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws SettingReadError "<setting>: type must be <wanted>, but is <the type of value>".
[[noreturn]] void ThrowTypeError(const std::string& setting, const char* wanted,
                                 const nlohmann::json& value);

// Throws SettingReadError for a read from `object`, which is not a JSON object. `group` names it
// (null: the document itself).
[[noreturn]] void ThrowNotAnObject(const nlohmann::json& object, const char* group);

// Throws SettingReadError for the library's `error` in reading `value`, the setting `key` of
// `group` (null: the document itself). For a read as a list of strings it names the first entry
// that is not a string ("IgnoreDinos[2]").
[[noreturn]] void ThrowReadError(const nlohmann::json::exception& error,
                                 const nlohmann::json& value, const char* group, const char* key,
                                 bool list_of_strings);

// The typed read of a value that is present, `key` of `group` (null: the document itself), by the
// JSON library's get<T>(): std::out_of_range for a number outside the range of a signed 32-bit
// integer or a 32-bit float read as one (RequireInt32Range, RequireFloatRange), SettingReadError
// for a value of another type (ThrowReadError). Compiled once, in config_rules.cpp, for the types
// settings are read as (bool, std::int32_t, float, std::vector<std::string>): the reads take the
// common case themselves and come here for the rest.
template <class T>
T ReadPresent(const nlohmann::json& value, const char* group, const char* key);

// A key to look up in a JSON object's map of members: ordered as the map orders its keys (byte by
// byte, as std::string compares), but told apart by the first byte before the rest is compared,
// since the keys of one object mostly differ there ("IgnoreDinos", "KillEvenIfAdultDino").
struct MemberKey {
  std::string_view text;
};
inline int CompareKeys(std::string_view a, std::string_view b) {
  if (!a.empty() && !b.empty() && a.front() != b.front()) {
    return static_cast<unsigned char>(a.front()) < static_cast<unsigned char>(b.front()) ? -1 : 1;
  }
  return a.compare(b);
}
inline bool operator<(const std::string& a, MemberKey b) { return CompareKeys(a, b.text) < 0; }
inline bool operator<(MemberKey a, const std::string& b) { return CompareKeys(a.text, b) < 0; }

// What a group that is absent reads as: an empty object.
extern const nlohmann::json kEmptyGroup;

// The group `group` of `document`, in place, with an empty object as its default. A document that
// is not an object throws SettingReadError. The result may be of any JSON type; a non-object makes
// the next read from it fail. Inline, and straight in the object's map (the library's iterators
// are not inlined): the mating gate reads a group at every mating of an egg-layer.
inline const nlohmann::json& GroupIn(const nlohmann::json& document, const char* group) {
  const auto* members = document.get_ptr<const nlohmann::json::object_t*>();
  if (!members) ThrowNotAnObject(document, nullptr);
  const auto it = members->find(MemberKey{group});
  return it == members->end() ? kEmptyGroup : it->second;
}

}  // namespace tarnwick

#endif  // TARNWICK_SRC_CORE_CONFIG_RULES_H_
