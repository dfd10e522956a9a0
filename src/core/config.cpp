#include "src/core/config.h"

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <vector>

#include "src/core/teardown_probe.h"
#include "src/host/ark_api.h"

namespace Tarnwick {

using nlohmann::json;

json config;

namespace {

// Declared after `config`, so it reports just before `config` is destroyed.
struct ConfigTeardownProbe {
  ~ConfigTeardownProbe() { TW_NOTE_TEARDOWN("config"); }
} config_probe;

const json kEmptyGroup = json::object();

[[noreturn]] void Refuse(const std::string& where, const std::string& what) {
  throw std::runtime_error(where + ": " + what);
}

std::string TypeFault(const char* wanted, const json& value) {
  return std::string("type must be ") + wanted + ", but is " + value.type_name();
}

void CheckBool(const json& value, const std::string& where) {
  if (!value.is_boolean()) Refuse(where, TypeFault("boolean", value));
}

// Accepts what a read as a signed 32-bit integer accepts (numbers and booleans), and refuses
// numbers whose value would not fit.
void CheckInt32(const json& value, const std::string& where) {
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  bool fits = true;
  if (value.is_number_unsigned()) {
    fits = value.get<std::uint64_t>() <= static_cast<std::uint64_t>(kMax);
  } else if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    fits = v >= kMin && v <= kMax;
  } else if (value.is_number_float()) {
    const double v = std::trunc(value.get<double>());
    fits = v >= kMin && v <= kMax;
  } else if (!value.is_boolean()) {
    Refuse(where, TypeFault("number", value));
  }
  if (!fits) Refuse(where, value.dump() + " is outside the signed 32-bit range");
}

// Accepts what a read as a 32-bit float accepts, and refuses numbers beyond the float range.
void CheckFloat(const json& value, const std::string& where) {
  if (value.is_boolean()) return;
  if (!value.is_number()) Refuse(where, TypeFault("number", value));
  if (std::fabs(value.get<double>()) > FLT_MAX) {
    Refuse(where, value.dump() + " is outside the 32-bit float range");
  }
}

void CheckStringList(const json& value, const std::string& where) {
  if (!value.is_array()) Refuse(where, TypeFault("array", value));
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (!value[i].is_string()) {
      Refuse(where + "[" + std::to_string(i) + "]", TypeFault("string", value[i]));
    }
  }
}

template <class Check>
void IfPresent(const json& object, const char* key, const std::string& prefix, Check check) {
  const auto it = object.find(key);
  if (it != object.end()) check(*it, prefix + key);
}

}  // namespace

void ValidateConfig(const json& document) {
  if (!document.is_object()) {
    throw std::runtime_error(std::string("config.json: ") + TypeFault("object", document));
  }
  IfPresent(document, "IntervalToKill", "", CheckInt32);
  IfPresent(document, "KillEvenIfAdultDino", "", CheckBool);
  IfPresent(document, "IgnoreDinos", "", CheckStringList);
  IfPresent(document, "KillInsteadOfDestroy", "", CheckBool);
  IfPresent(document, "DroppedEggs", "", [](const json& group, const std::string& where) {
    if (!group.is_object()) Refuse(where, TypeFault("object", group));
    IfPresent(group, "LimitDroppedEggCount", "DroppedEggs.", CheckBool);
    IfPresent(group, "MaxDroppedEggsNearby", "DroppedEggs.", CheckInt32);
    IfPresent(group, "CheckForEggsRange", "DroppedEggs.", CheckFloat);
  });
}

void ReadConfig() {
  const std::string path = ArkApi::Tools::GetCurrentDir() + std::string(kConfigPath);
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored))
    throw std::runtime_error("Can't open config.json");
  std::ifstream file(path);
  if (!file.is_open()) throw std::runtime_error("Can't open config.json");
  json staged;
  file >> staged;  // one JSON value; text after it is never read
  ValidateConfig(staged);
  config = std::move(staged);
}

const json& ReadGroup(const char* key) {
  if (!config.is_object()) {
    (void)config.value(key, json::object());  // throws the library's type_error 306
  }
  const auto it = config.find(key);
  return it == config.end() ? kEmptyGroup : *it;
}

bool StringListContains(const char* key, std::string_view text) {
  if (!config.is_object()) (void)config.value(key, std::vector<std::string>());  // type_error 306
  const auto it = config.find(key);
  if (it == config.end()) return false;
  const json& list = *it;
  if (!list.is_array()) (void)list.get<std::vector<std::string>>();  // type_error 302
  // Straight over the array's storage: the library's checked iterators cost more than the
  // comparisons themselves on a long list.
  bool found = false;
  for (const json& entry : list.get_ref<const json::array_t&>()) {
    const std::string* value = entry.get_ptr<const std::string*>();
    if (!value) {
      (void)entry.get<std::string>();  // type_error 302
      continue;
    }
    if (!found && *value == text) found = true;
  }
  return found;
}

}  // namespace Tarnwick
