// The settings the plugin reads from config.json: their keys, and the defaults their readers use
// for a key that is absent. The readers, the file's checks and the simulator's config check all
// take them from here, so none of them keeps a list of its own.
#ifndef TARNWICK_SRC_CORE_CONFIG_KEYS_H_
#define TARNWICK_SRC_CORE_CONFIG_KEYS_H_

#include <array>
#include <cstdint>

namespace tarnwick::keys {

inline constexpr const char* kIntervalToKill = "IntervalToKill";
inline constexpr const char* kKillEvenIfAdultDino = "KillEvenIfAdultDino";
inline constexpr const char* kIgnoreDinos = "IgnoreDinos";
inline constexpr const char* kKillInsteadOfDestroy = "KillInsteadOfDestroy";
// The mating gate's group, an object holding the three keys below.
inline constexpr const char* kDroppedEggs = "DroppedEggs";
inline constexpr const char* kLimitDroppedEggCount = "LimitDroppedEggCount";
inline constexpr const char* kMaxDroppedEggsNearby = "MaxDroppedEggsNearby";
inline constexpr const char* kCheckForEggsRange = "CheckForEggsRange";

// Every key of the document's top level, and every key of the group kDroppedEggs.
inline constexpr std::array<const char*, 5> kTopLevel = {
    kIntervalToKill, kKillEvenIfAdultDino, kIgnoreDinos, kKillInsteadOfDestroy, kDroppedEggs};
inline constexpr std::array<const char*, 3> kInDroppedEggs = {
    kLimitDroppedEggCount, kMaxDroppedEggsNearby, kCheckForEggsRange};

}  // namespace tarnwick::keys

namespace tarnwick::defaults {

inline constexpr std::int32_t kIntervalToKill = 300;
inline constexpr bool kKillEvenIfAdultDino = false;
inline constexpr bool kKillInsteadOfDestroy = false;
inline constexpr bool kLimitDroppedEggCount = false;
// -1 keeps the gate off.
inline constexpr std::int32_t kMaxDroppedEggsNearby = -1;
// 0 or less keeps the gate off.
inline constexpr float kCheckForEggsRange = 0.0f;

}  // namespace tarnwick::defaults

#endif  // TARNWICK_SRC_CORE_CONFIG_KEYS_H_
