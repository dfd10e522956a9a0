// Every setting the plugin reads from config.json, each declared once: key, group, read type,
// default and what it does. The plugin's reads take a setting from here; the file's checks
// (FindConfigProblems), the simulator's lint, the bad configuration corpus and the README's table
// of settings go through ForEachSetting, so a new setting is its line here, its read where it is
// used, and its test.
#ifndef TARNWICK_SRC_CORE_SETTINGS_H_
#define TARNWICK_SRC_CORE_SETTINGS_H_

#include <cstdint>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "src/core/setting.h"

namespace tarnwick::settings {

inline constexpr Setting<std::int32_t> kIntervalToKill{
    "IntervalToKill", nullptr, 300,
    "delay in seconds between a creature beginning play and its check; read when the creature "
    "begins play, so a reload does not move checks already waiting"};
inline constexpr Setting<bool> kKillEvenIfAdultDino{
    "KillEvenIfAdultDino", nullptr, false,
    "cull creatures of team 2000000000 of any age, not only babies"};
inline constexpr Setting<StringList> kIgnoreDinos{
    "IgnoreDinos",
    nullptr,
    {},
    "blueprint paths that are never culled, written exactly as the plugin builds them: "
    "`Blueprint'` + the class path without its last two characters + `'`, e.g. "
    "`\"Blueprint'/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP'\"`"};
inline constexpr Setting<bool> kKillInsteadOfDestroy{
    "KillInsteadOfDestroy", nullptr, false,
    "kill the creature (it leaves a corpse) instead of removing it from the world"};

// The mating gate's group, an object holding the three settings below.
inline constexpr const char* kDroppedEggs = "DroppedEggs";
inline constexpr Setting<bool> kLimitDroppedEggCount{"LimitDroppedEggCount", kDroppedEggs, false,
                                                     "turns the mating gate on"};
inline constexpr Setting<std::int32_t> kMaxDroppedEggsNearby{
    "MaxDroppedEggsNearby", kDroppedEggs, -1,
    "a mating is refused when at least this many dropped eggs that would hatch lie in range; -1 "
    "turns the gate off"};
inline constexpr Setting<float> kCheckForEggsRange{
    "CheckForEggsRange", kDroppedEggs, 0.0f,
    "search radius around the mating creature, in game units (1 unit = 1 cm: 1500 is 15 m); 0 or "
    "less turns the gate off"};

// Every setting, in the order the file's checks report them. A group is checked where its first
// setting stands.
inline constexpr std::tuple kAll{
    &kIntervalToKill,       &kKillEvenIfAdultDino,  &kIgnoreDinos,      &kKillInsteadOfDestroy,
    &kLimitDroppedEggCount, &kMaxDroppedEggsNearby, &kCheckForEggsRange};

}  // namespace tarnwick::settings

namespace tarnwick {

// Calls `visit` with each setting of settings::kAll (a const Setting<T>&), in order.
template <class Visit>
constexpr void ForEachSetting(Visit&& visit) {
  std::apply([&visit](const auto*... setting) { (visit(*setting), ...); }, settings::kAll);
}

namespace settings_check {

// Compares the texts, never the addresses of two literals: whether two literals share storage is
// not known at compile time, and clang refuses such a comparison in a constant expression.
constexpr bool Same(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return std::string_view(a) == std::string_view(b);
}

// No two settings share a key within a group or at the top level, no top-level key is also the
// name of a group, and lists of strings stand at the top level (where StringListContains reads
// them).
constexpr bool Declared() {
  // Settings are told apart by their place in the list: comparing the addresses of two objects
  // is not a constant expression everywhere (not under AddressSanitizer).
  bool sound = true;
  int place_a = 0;
  ForEachSetting([&sound, &place_a](const auto& a) {
    using A = std::remove_cvref_t<decltype(a)>;
    if (std::is_same_v<A, Setting<StringList>> && a.group) sound = false;
    int place_b = 0;
    ForEachSetting([&sound, &a, place_a, &place_b](const auto& b) {
      if (place_b++ == place_a) return;
      if (Same(a.group, b.group) && Same(a.key, b.key)) sound = false;
      if (!a.group && b.group && Same(a.key, b.group)) sound = false;
    });
    ++place_a;
  });
  return sound;
}

}  // namespace settings_check

static_assert(settings_check::Declared(),
              "each setting is declared once, lists of strings at the top level");

}  // namespace tarnwick

#endif  // TARNWICK_SRC_CORE_SETTINGS_H_
