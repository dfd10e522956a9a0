// Keeps a failure that repeats (one per creature, one per mating) from flooding the host's log:
// each distinct message is written the first time, then at most once per window of the plugin's
// clock, carrying how many times it came in between.
#ifndef TARNWICK_SRC_CORE_REPEAT_GUARD_H_
#define TARNWICK_SRC_CORE_REPEAT_GUARD_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarnwick {

// Not thread-safe: the caller serialises Admit and TakeHeldBack.
class RepeatGuard {
 public:
  static constexpr std::int64_t kWindowSeconds = 60;
  // Distinct messages remembered at most; past this, a new message is written unguarded.
  static constexpr std::size_t kMaxTracked = 256;

  // The line to write for `message` arriving at `now` (seconds of the plugin's clock), or nothing
  // when it was written less than a window ago. A line written after repeats were held back ends
  // with " (repeated N times since last logged)".
  std::optional<std::string> Admit(const std::string& message, std::int64_t now);

  // One line for each message with repeats held back since it was last written, and forgets
  // every message. For the end of the plugin's life, so that no count is lost.
  std::vector<std::string> TakeHeldBack();

 private:
  struct Entry {
    std::int64_t last_written = 0;
    std::uint64_t held_back = 0;
  };

  static std::string WithCount(const std::string& message, std::uint64_t held_back);
  void ForgetQuietOnes(std::int64_t now);

  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace tarnwick

#endif  // TARNWICK_SRC_CORE_REPEAT_GUARD_H_
