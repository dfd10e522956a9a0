// Fuzzes the configuration file: arbitrary bytes as config.json, read by ReadConfig, then every
// typed read the plugin makes.
//
// Checked: ReadConfig either replaces `config` whole with a document that passes ValidateConfig
// and equals what the JSON library extracts from the same text (one value, the rest unread), or
// fails with a std::exception and leaves `config` exactly as it was. It never refuses text whose
// value is an object that passes validation. And since `config` only ever holds validated
// documents, no typed read fails afterwards.
//
// Then the same bytes as the file found at load, which keeps any document that parses: it is
// kept exactly, its problems are listed exactly when validation refuses it, and every typed read
// of it either gives a value or fails with a std::exception (no read of a number its type cannot
// hold ever reaches a conversion).

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "sim/host/host.h"
#include "src/core/config.h"
#include "src/core/settings.h"

namespace {

using nlohmann::json;

void Check(bool condition) {
  if (!condition) std::abort();
}

std::filesystem::path ServerDir() {
  static const std::filesystem::path dir = [] {
    // The file is rewritten for every input: keep it in memory where the system allows.
    std::error_code ignored;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ignored)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    const auto path = base / ("tarnwick-config-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path / "ArkApi" / "Plugins" / "Tarnwick");
    sim::Host::Get().Reset(path.string());
    return path;
  }();
  return dir;
}

void WriteFile(std::string_view bytes) {
  std::ofstream out(ServerDir().string() + std::string(tarnwick::kConfigPath),
                    std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// What the library extracts from the text as a stream: one value, the rest unread. Null when
// the text holds no value.
json Extracted(std::string_view text) {
  std::istringstream in{std::string(text)};
  json value;
  try {
    in >> value;
  } catch (const std::exception&) {
    return json();
  }
  return value;
}

bool Validates(const json& document) {
  try {
    tarnwick::ValidateConfig(document);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Every setting, read as the plugin reads it (a list through its ignore test).
void ReadEverySetting() {
  tarnwick::ForEachSetting([](const auto& setting) {
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(setting.fallback)>,
                                 tarnwick::StringList>) {
      (void)tarnwick::StringListContains(setting, "Blueprint'/Game/A.A'");
    } else {
      (void)tarnwick::ReadSetting(setting);
    }
  });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  WriteFile(R"({"IntervalToKill": 60, "DroppedEggs": {"LimitDroppedEggCount": true}})");
  tarnwick::ReadConfig();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  WriteFile(text);
  const json before = tarnwick::config;

  bool accepted = true;
  try {
    tarnwick::ReadConfig();
  } catch (const std::exception&) {
    accepted = false;
  }

  const json expected = Extracted(text);
  if (accepted) {
    Check(Validates(tarnwick::config));
    Check(tarnwick::config == expected);
  } else {
    Check(tarnwick::config == before);
    Check(tarnwick::config.dump() == before.dump());
    Check(!(expected.is_object() && Validates(expected)));
  }

  try {
    ReadEverySetting();
  } catch (const std::exception&) {
    std::abort();  // a validated document failed a read
  }

  const json validated = tarnwick::config;
  bool loaded = true;
  tarnwick::ConfigProblems problems;
  try {
    problems = tarnwick::ReadConfigAtLoad(1);
  } catch (const std::exception&) {
    loaded = false;
  }
  if (loaded) {
    Check(tarnwick::config == expected);
    Check((problems.total == 0) == Validates(expected));
    bool read_failed = false;
    try {
      ReadEverySetting();
    } catch (const std::exception&) {
      read_failed = true;
    }
    Check(!read_failed || problems.total > 0);
  } else {
    Check(tarnwick::config == validated);
  }
  tarnwick::ReplaceConfig(validated);  // the next input's reload starts from a validated document
  return 0;
}
