#include "src/timer/timer.h"

#include <algorithm>

#include "src/core/contain.h"
#include "src/host/ark_api.h"
#include "src/host/teardown_probe.h"

namespace Helper {

namespace {

constexpr tarnwick::Failure kTickFailed{.with_reason = "Timer: the tick failed: ",
                                        .unknown = "Timer: the tick failed with an unknown error",
                                        .repeats = true};
constexpr tarnwick::Failure kUnregisterFailed{
    "Timer: unregistering the tick failed: ",
    "Timer: unregistering the tick failed with an unknown error"};
constexpr tarnwick::Failure kCheckDropped{
    .with_reason = "A scheduled check failed and was dropped: ",
    .unknown = "A scheduled check failed with an unknown error and was dropped",
    .repeats = true};

}  // namespace

Timer& Timer::Get() {
  static Timer timer;
  return timer;
}

Timer::Timer() : id_(kTimerId) {
  const ArkApi::TimerCallback tick = [this] {
    tarnwick::Contain(kTickFailed, [this] { Update(); });
  };
  ArkApi::GetCommands().RegisterTimerCallback(id_, tick);
}

Timer::~Timer() {
  TW_NOTE_TEARDOWN("Helper::Timer");
  tarnwick::Contain(kUnregisterFailed,
                    [this] { ArkApi::GetCommands().UnregisterTimerCallback(id_); });
}

void Timer::Append(std::function<void()> callable, std::int32_t delay) {
  std::lock_guard<std::mutex> guard(lock_);
  const std::int64_t due = tarnwick::platform::CalendarSeconds() + static_cast<std::int64_t>(delay);
  tasks_.push_back(Task{std::move(callable), due});
  earliest_due_ = std::min(earliest_due_, due);
}

void Timer::Update() {
  const std::int64_t now = tarnwick::platform::CalendarSeconds();
  std::lock_guard<std::mutex> guard(lock_);
  if (now < earliest_due_) return;  // nothing can be due

  // One pass: run each due task, keep the others in order at the front, cut the tail once.
  std::int64_t earliest = std::numeric_limits<std::int64_t>::max();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < tasks_.size(); ++i) {
    Task& task = tasks_[i];
    if (task.due_time <= now) {
      tarnwick::Contain(kCheckDropped, task.callable);
      continue;
    }
    earliest = std::min(earliest, task.due_time);
    if (kept != i) tasks_[kept] = std::move(tasks_[i]);
    ++kept;
  }
  tasks_.erase(tasks_.begin() + static_cast<std::ptrdiff_t>(kept), tasks_.end());
  earliest_due_ = earliest;
}

std::size_t Timer::Waiting() const {
  std::lock_guard<std::mutex> guard(lock_);
  return tasks_.size();
}

}  // namespace Helper
