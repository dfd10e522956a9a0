#include "src/core/repeat_guard.h"

#include <algorithm>

namespace tarnwick {

std::optional<std::string> RepeatGuard::Admit(const std::string& message, std::int64_t now) {
  auto it = entries_.find(message);
  if (it == entries_.end()) {
    if (entries_.size() >= kMaxTracked) ForgetQuietOnes(now);
    if (entries_.size() < kMaxTracked) entries_.emplace(message, Entry{now, 0});
    return message;
  }
  Entry& entry = it->second;
  // A clock set back counts as a new window rather than holding lines back until it catches up.
  if (now - entry.last_written < kWindowSeconds && now >= entry.last_written) {
    ++entry.held_back;
    return std::nullopt;
  }
  std::string line = WithCount(message, entry.held_back);
  entry = Entry{now, 0};
  return line;
}

std::vector<std::string> RepeatGuard::TakeHeldBack() {
  std::vector<std::string> lines;
  for (const auto& [message, entry] : entries_) {
    if (entry.held_back > 0) lines.push_back(WithCount(message, entry.held_back));
  }
  entries_.clear();
  std::sort(lines.begin(), lines.end());  // the same order on every run
  return lines;
}

std::string RepeatGuard::WithCount(const std::string& message, std::uint64_t held_back) {
  if (held_back == 0) return message;
  return message + " (repeated " + std::to_string(held_back) + " times since last logged)";
}

// Messages written over a window ago with nothing held back carry no count and can go.
void RepeatGuard::ForgetQuietOnes(std::int64_t now) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    const Entry& entry = it->second;
    if (entry.held_back == 0 && now - entry.last_written >= kWindowSeconds) {
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace tarnwick
