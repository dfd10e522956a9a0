#include "src/core/config.h"

#include <stdexcept>
#include <vector>

#include "src/host/ark_api.h"
#include "src/host/teardown_probe.h"

namespace tarnwick {

using nlohmann::json;

json config;

namespace {

// Declared after `config`, so it reports just before `config` is destroyed.
struct ConfigTeardownProbe {
  ~ConfigTeardownProbe() { TW_NOTE_TEARDOWN("config"); }
} config_probe;

const json kEmptyGroup = json::object();

}  // namespace

std::string ConfigFilePath() { return ArkApi::Tools::GetCurrentDir() + std::string(kConfigPath); }

void ReadConfig() {
  json staged = ParseConfigFile(ConfigFilePath());
  ValidateConfig(staged);
  config = std::move(staged);
}

std::vector<std::string> ReadConfigAtLoad() {
  const std::string path = ConfigFilePath();
  json staged;
  try {
    staged = ParseConfigFile(path);
  } catch (const std::exception& error) {
    throw std::runtime_error(std::string(error.what()) + " (file " + path + ")");
  }
  std::vector<std::string> problems = FindConfigProblems(staged);
  config = std::move(staged);
  return problems;
}

const json& ReadGroup(const char* key) {
  if (!config.is_object()) ThrowNotAnObject(config, nullptr);
  const auto it = config.find(key);
  return it == config.end() ? kEmptyGroup : *it;
}

bool StringListContains(const char* key, std::string_view text) {
  if (!config.is_object()) ThrowNotAnObject(config, nullptr);
  const auto it = config.find(key);
  if (it == config.end()) return false;
  const json& list = *it;
  if (!list.is_array()) ThrowTypeError(key, "array", list);
  // Straight over the array's storage: the library's checked iterators cost more than the
  // comparisons themselves on a long list.
  bool found = false;
  std::size_t index = 0;
  for (const json& entry : list.get_ref<const json::array_t&>()) {
    const std::string* value = entry.get_ptr<const std::string*>();
    if (!value) {
      ThrowTypeError(std::string(key) + "[" + std::to_string(index) + "]", "string", entry);
    }
    if (!found && *value == text) found = true;
    ++index;
  }
  return found;
}

}  // namespace tarnwick
