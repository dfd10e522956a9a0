#include "src/core/config.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "src/core/string_set.h"
#include "src/host/ark_api.h"
#include "src/host/teardown_probe.h"

namespace tarnwick {

using nlohmann::json;

namespace {

json document;
// Counts the writes of `document`: whatever is derived from it is rebuilt when this moved on.
std::uint64_t document_writes = 0;

// Declared after `document`, so it reports just before the document is destroyed.
struct ConfigTeardownProbe {
  ~ConfigTeardownProbe() { TW_NOTE_TEARDOWN("config"); }
} config_probe;

// The index of one list setting, as of one write of the document.
struct ListIndex {
  std::uint64_t writes = 0;
  bool built = false;
  const Setting<StringList>* setting = nullptr;  // the setting indexed: settings are declared once
  StringSet entries;
};
ListIndex list_index;

// Indexes the list `key` of the document in force; false, with nothing kept, when it is not a
// list of strings (or the document not an object). Such a list is looked at afresh at every test
// and scanned, so the test fails as the scan does, and the index only ever holds a list it
// indexed from the document in force.
bool IndexList(ListIndex& index, const Setting<StringList>& setting) {
  index.built = false;  // until done: anything thrown below leaves it to be built again
  index.setting = &setting;
  index.entries.Clear();
  const char* key = setting.key;
  if (!document.is_object()) return false;
  if (const auto it = document.find(key); it != document.end()) {
    const json& list = *it;
    if (!list.is_array()) return false;
    std::size_t bytes = 0;
    for (const json& entry : list.get_ref<const json::array_t&>()) {
      const std::string* value = entry.get_ptr<const std::string*>();
      if (!value) return false;
      bytes += value->size();
    }
    index.entries.Reserve(list.size(), bytes);
    for (const json& entry : list.get_ref<const json::array_t&>()) {
      index.entries.Insert(entry.get_ref<const std::string&>());
    }
  }
  index.writes = document_writes;
  index.built = true;
  return true;
}

}  // namespace

const json& config = document;

void ReplaceConfig(json staged) {
  document = std::move(staged);
  ++document_writes;
}

std::string ConfigFilePath() { return ArkApi::Tools::GetCurrentDir() + std::string(kConfigPath); }

void ReadConfig() {
  json staged = ParseConfigFile(ConfigFilePath());
  ValidateConfig(staged);
  ReplaceConfig(std::move(staged));
}

ConfigProblems ReadConfigAtLoad(std::size_t keep) {
  const std::string path = ConfigFilePath();
  json staged;
  try {
    staged = ParseConfigFile(path);
  } catch (const std::exception& error) {
    throw std::runtime_error(std::string(error.what()) + " (file " + path + ")");
  }
  ConfigProblems problems = FindConfigProblems(staged, keep);
  ReplaceConfig(std::move(staged));
  return problems;
}

bool StringListContains(const Setting<StringList>& setting, std::string_view text) {
  ListIndex& index = list_index;
  if (!index.built || index.writes != document_writes || index.setting != &setting) {
    if (!IndexList(index, setting)) return ScanStringList(setting, text);
  }
  return index.entries.Contains(text);
}

bool ScanStringList(const Setting<StringList>& setting, std::string_view text) {
  const char* key = setting.key;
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
