#include "src/core/config_rules.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "src/core/settings.h"
#include "src/host/regular_file.h"

namespace tarnwick {

using nlohmann::json;

namespace {

std::string TypeFault(const char* wanted, const json& value) {
  return std::string("type must be ") + wanted + ", but is " + value.type_name();
}

bool FitsInt32(const json& value) {
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  if (value.is_number_unsigned()) {
    return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(kMax);
  }
  if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    return v >= kMin && v <= kMax;
  }
  if (value.is_number_float()) {
    const double v = std::trunc(value.get<double>());
    return v >= kMin && v <= kMax;
  }
  return true;
}

bool FitsFloat(const json& value) {
  return !value.is_number_float() || std::fabs(value.get<double>()) <= FLT_MAX;
}

// Collects the problems of one document; each check adds at most one message per value. Past
// `keep` messages it only counts them, without building their text.
class ProblemList {
 public:
  explicit ProblemList(std::size_t keep) : keep_(keep) {}

  void Bool(const json& value, const std::string& where) {
    if (!value.is_boolean()) Add(where, TypeFault("boolean", value));
  }
  // What a read as a signed 32-bit integer accepts: numbers that fit, and booleans.
  void Int32(const json& value, const std::string& where) {
    if (!value.is_number() && !value.is_boolean()) {
      Add(where, TypeFault("number", value));
    } else if (!FitsInt32(value)) {
      Add(where, value.dump() + " is outside the signed 32-bit range");
    }
  }
  // What a read as a 32-bit float accepts: numbers that fit, and booleans.
  void Float(const json& value, const std::string& where) {
    if (!value.is_number() && !value.is_boolean()) {
      Add(where, TypeFault("number", value));
    } else if (!FitsFloat(value)) {
      Add(where, value.dump() + " is outside the 32-bit float range");
    }
  }
  void StringList(const json& value, const std::string& where) {
    if (!value.is_array()) return Add(where, TypeFault("array", value));
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (value[i].is_string()) continue;
      if (Full()) {
        ++problems_.total;
      } else {
        Add(where + "[" + std::to_string(i) + "]", TypeFault("string", value[i]));
      }
    }
  }
  void Add(const std::string& where, const std::string& what) {
    if (!Full()) problems_.first.push_back(where + ": " + what);
    ++problems_.total;
  }
  // Records that the problems just added name `name`.
  void Name(std::string name) { problems_.named.push_back(std::move(name)); }
  std::size_t total() const { return problems_.total; }
  ConfigProblems Take() { return std::move(problems_); }

 private:
  bool Full() const { return problems_.first.size() >= keep_; }

  std::size_t keep_;
  ConfigProblems problems_;
};

// The library's message without its "[json.exception.type_error.302] " prefix.
std::string_view WithoutPrefix(std::string_view message) {
  constexpr std::string_view kPrefix = "[json.exception.";
  const auto end = message.find("] ");
  if (message.substr(0, kPrefix.size()) != kPrefix || end == std::string_view::npos) {
    return message;
  }
  return message.substr(end + 2);
}

// Adds the problem of `value`, the setting `where`, by the rule its read type T fixes.
template <class T>
void CheckValue(ProblemList& list, const json& value, const std::string& where) {
  if constexpr (std::is_same_v<T, bool>) {
    list.Bool(value, where);
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    list.Int32(value, where);
  } else if constexpr (std::is_same_v<T, float>) {
    list.Float(value, where);
  } else {
    list.StringList(value, where);
  }
}

}  // namespace

const json kEmptyGroup = json::object();

json ParseConfigFile(const std::string& path) {
  // Only a regular file is opened: a FIFO or a device in its place would block the thread that
  // reads (on a real server, the game thread) or feed it without end.
  platform::OpenedFile file =
      platform::OpenRegularFile(std::filesystem::path(path), platform::FileMode::kText);
  if (file.outcome != platform::OpenedFile::Outcome::kOpened) {
    throw std::runtime_error("Can't open config.json");
  }
  return ParseConfigStream(*file.stream);
}

json ParseConfigStream(std::istream& in) {
  json document;
  try {
    in >> document;  // one JSON value; text after it is never read
  } catch (...) {
    ReleaseDocument(document);  // what was built of it, however large
    throw;
  }
  return document;
}

void ReleaseDocument(json& document) noexcept {
  if (!document.is_structured()) return;
  struct Step {
    json* node;
    json::iterator next;
  };
  constexpr std::size_t kDepth = 128;
  std::array<Step, kDepth> steps;
  std::size_t depth = 0;
  steps[depth++] = {&document, document.begin()};
  while (depth > 0) {
    Step& step = steps[depth - 1];
    const json::iterator end = step.node->end();
    // A child with children of its own is emptied first, unless it lies deeper than any config:
    // the library's teardown takes that one with its parent.
    const auto emptied_first = [depth](const json& child) {
      return child.is_structured() && !child.empty() && depth < kDepth;
    };
    while (step.next != end && !emptied_first(*step.next)) ++step.next;
    if (step.next == end) {
      step.node->clear();
      --depth;
    } else {
      json& child = *step.next;
      ++step.next;
      steps[depth++] = {&child, child.begin()};
    }
  }
}

ConfigProblems FindConfigProblems(const json& document, std::size_t keep) {
  ProblemList list(keep);
  if (!document.is_object()) {
    list.Add("config.json", TypeFault("object", document));
    list.Name("config.json");
    return list.Take();
  }
  // Each group's type is judged once, where its first setting stands.
  std::vector<std::pair<std::string_view, bool>> groups;  // name, is an object
  ForEachSetting([&](const auto& setting) {
    using T = std::remove_cvref_t<decltype(setting.fallback)>;
    const json* object = &document;
    if (setting.group) {
      const auto group = document.find(setting.group);
      if (group == document.end()) return;
      auto judged = std::find_if(groups.begin(), groups.end(),
                                 [&setting](const auto& g) { return g.first == setting.group; });
      if (judged == groups.end()) {
        judged = groups.insert(groups.end(), {setting.group, group->is_object()});
        if (!judged->second) {
          list.Add(setting.group, TypeFault("object", *group));
          list.Name(setting.group);
        }
      }
      if (!judged->second) return;
      object = &*group;
    }
    const auto it = object->find(setting.key);
    if (it == object->end()) return;
    std::string name = SettingName(setting.group, setting.key);
    const std::size_t before = list.total();
    CheckValue<T>(list, *it, name);
    if (list.total() > before) list.Name(std::move(name));
  });
  return list.Take();
}

std::vector<std::string> FindConfigProblems(const json& document) {
  return FindConfigProblems(document, std::numeric_limits<std::size_t>::max()).first;
}

void ValidateConfig(const json& document) {
  // Only the first is thrown, so only the first is built.
  const ConfigProblems problems = FindConfigProblems(document, 1);
  if (!problems.first.empty()) throw std::runtime_error(problems.first.front());
}

void RequireInt32Range(const json& value, const char* group, const char* key) {
  if (!FitsInt32(value)) {
    throw std::out_of_range(SettingName(group, key) + ": " + value.dump() +
                            " is outside the signed 32-bit range");
  }
}

void RequireFloatRange(const json& value, const char* group, const char* key) {
  if (!FitsFloat(value)) {
    throw std::out_of_range(SettingName(group, key) + ": " + value.dump() +
                            " is outside the 32-bit float range");
  }
}

template <class T>
T ReadPresent(const json& value, const char* group, const char* key) {
  if constexpr (std::is_same_v<T, std::int32_t>) RequireInt32Range(value, group, key);
  if constexpr (std::is_same_v<T, float>) RequireFloatRange(value, group, key);
  try {
    return value.template get<T>();
  } catch (const json::type_error& error) {
    ThrowReadError(error, value, group, key, std::is_same_v<T, std::vector<std::string>>);
  }
}

template bool ReadPresent<bool>(const json&, const char*, const char*);
template std::int32_t ReadPresent<std::int32_t>(const json&, const char*, const char*);
template float ReadPresent<float>(const json&, const char*, const char*);
template std::vector<std::string> ReadPresent<std::vector<std::string>>(const json&, const char*,
                                                                        const char*);

std::string SettingName(const char* group, const char* key) {
  return group ? std::string(group) + "." + key : std::string(key);
}

void ThrowTypeError(const std::string& setting, const char* wanted, const json& value) {
  throw SettingReadError(setting + ": " + TypeFault(wanted, value));
}

void ThrowNotAnObject(const json& object, const char* group) {
  ThrowTypeError(group ? group : "config.json", "object", object);
}

void ThrowReadError(const json::exception& error, const json& value, const char* group,
                    const char* key, bool list_of_strings) {
  std::string where = SettingName(group, key);
  if (list_of_strings && value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (!value[i].is_string()) {
        where += "[" + std::to_string(i) + "]";
        break;
      }
    }
  }
  throw SettingReadError(where + ": " + std::string(WithoutPrefix(error.what())));
}

}  // namespace tarnwick
