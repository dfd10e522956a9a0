#include "sim/check/config_refusal.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string_view>
#include <type_traits>

#include "sim/check/config_lint.h"
#include "src/core/config.h"
#include "src/core/config_rules.h"
#include "src/core/settings.h"

namespace sim::check {

namespace {

std::string Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// What to write in place of `value`, which a read as T refuses by its type; empty when nothing
// better than the refusal itself can be said.
template <class T>
std::string WriteInstead(const nlohmann::json& value) {
  if constexpr (std::is_same_v<T, bool>) {
    if (value.is_string()) {
      const std::string word = LowerAscii(Trimmed(value.get_ref<const std::string&>()));
      if (word == "true" || word == "false") return "write " + word + " without quotes";
      return "write true or false without quotes";
    }
    return "write true or false";
  } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, float>) {
    if (!value.is_string()) return "write a number";
    const std::string number = Trimmed(value.get_ref<const std::string&>());
    const nlohmann::json read = nlohmann::json::parse(number, nullptr, /*allow_exceptions=*/false);
    if (!read.is_discarded() && read.is_number()) return "write " + number + " without quotes";
    return "write a number without quotes";
  } else {
    return "";
  }
}

// What cannot be read of `setting` when `named` (ConfigProblems::named) names it, its group or the
// document ("DroppedEggs is not an object"); empty when its read succeeds.
template <class T>
std::string ReadFailure(const std::vector<std::string>& named,
                        const tarnwick::Setting<T>& setting) {
  const auto has = [&named](const std::string& name) {
    return std::find(named.begin(), named.end(), name) != named.end();
  };
  if (has("config.json")) return "config.json is not an object (no setting can be read)";
  if (setting.group && has(setting.group)) {
    return std::string(setting.group) + " is not an object, so " + setting.key + " cannot be read";
  }
  const std::string name = tarnwick::SettingName(setting.group, setting.key);
  return has(name) ? name + " cannot be read" : "";
}

std::string JoinedOr(const std::vector<std::string>& parts) {
  return fmt::format("{}", fmt::join(parts, "; "));
}

}  // namespace

// Beside each problem, what to write instead where it refuses a setting's value by its type.
std::vector<std::string> AdviseOnTypes(const nlohmann::json& document,
                                       const std::vector<std::string>& problems) {
  std::vector<std::string> advice(problems.size());
  tarnwick::ForEachSetting([&](const auto& setting) {
    using T = std::remove_cvref_t<decltype(setting.fallback)>;
    const nlohmann::json* value = Written(document, setting);
    if (!value) return;
    const std::string prefix = tarnwick::SettingName(setting.group, setting.key) + ": type must be";
    for (std::size_t i = 0; i < problems.size(); ++i) {
      if (problems[i].compare(0, prefix.size(), prefix) != 0) continue;
      advice[i] = WriteInstead<T>(*value);
      return;
    }
  });
  return advice;
}

// What the plugin, loaded at server start with a document it would refuse on reload, stops doing
// and what goes on: each setting fails where it is read and the plugin falls back there.
std::vector<std::string> Consequences(const nlohmann::json& document,
                                      const std::vector<std::string>& named) {
  namespace settings = tarnwick::settings;
  std::vector<std::string> lines;
  if (const std::string interval = ReadFailure(named, settings::kIntervalToKill);
      !interval.empty()) {
    lines.push_back("culling: " + interval +
                    ", so no creature that begins play gets a check: none of them is ever culled, "
                    "not even after a fixed file is reloaded");
  } else {
    std::vector<std::string> stops;
    for (std::string failure : {ReadFailure(named, settings::kKillEvenIfAdultDino),
                                ReadFailure(named, settings::kIgnoreDinos),
                                ReadFailure(named, settings::kKillInsteadOfDestroy)}) {
      if (!failure.empty()) stops.push_back(std::move(failure));
    }
    lines.push_back(stops.empty()
                        ? "culling: goes on as set"
                        : "culling: " + JoinedOr(stops) +
                              ": each check stops there and spares its creature, so no creature "
                              "is culled until a fixed file is reloaded (checks still waiting "
                              "then read it)");
  }
  const std::string gate_off = "every mating of an egg-layer goes ahead, as with the gate off";
  if (const std::string limit = ReadFailure(named, settings::kLimitDroppedEggCount);
      !limit.empty()) {
    lines.push_back("mating gate: " + limit + ": " + gate_off);
    return lines;
  }
  std::vector<std::string> stops;
  for (std::string failure : {ReadFailure(named, settings::kMaxDroppedEggsNearby),
                              ReadFailure(named, settings::kCheckForEggsRange)}) {
    if (!failure.empty()) stops.push_back(std::move(failure));
  }
  bool on = false;
  try {
    on = tarnwick::ReadSettingIn(document, settings::kLimitDroppedEggCount);
  } catch (const std::exception&) {  // named above, so not reached
  }
  if (stops.empty()) {
    lines.push_back("mating gate: works as set");
  } else if (on) {
    lines.push_back("mating gate: " + JoinedOr(stops) + ": " + gate_off);
  } else {
    lines.push_back("mating gate: " + JoinedOr(stops) + ", but it is read only while " +
                    settings::kLimitDroppedEggCount.key +
                    " is true: the gate stays off, as set, and matings go ahead");
  }
  return lines;
}

}  // namespace sim::check
