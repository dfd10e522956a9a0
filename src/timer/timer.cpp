#include "src/timer/timer.h"

#include <algorithm>
#include <limits>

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

// The heap of runs keeps the earliest head at its front.
constexpr auto Later = [](const auto& a, const auto& b) { return a.head > b.head; };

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

void Timer::Append(std::function<void()>& callable, std::int32_t delay) {
  std::lock_guard<std::mutex> guard(lock_);
  const std::int64_t due = tarnwick::platform::CalendarSeconds() + static_cast<std::int64_t>(delay);
  const bool extends = !open_.empty() && due >= open_last_due_;
  // Whatever can fail comes first, so that a schedule that fails leaves everything as it was.
  if (!extends && !open_.empty() && closed_.size() == closed_.capacity()) {
    closed_.reserve(closed_.size() + closed_.size() / 2 + 8);
  }
  const std::uint64_t position = log_.end();
  log_.Append(callable, due);
  if (!extends) {
    if (!open_.empty()) {
      closed_.push_back(open_);
      std::push_heap(closed_.begin(), closed_.end(), Later);
    }
    open_ = Run{position, due};
  }
  open_last_due_ = due;
  earliest_due_ = std::min(earliest_due_, due);
  latest_due_ = std::max(latest_due_, due);
}

void Timer::Update() {
  const std::int64_t now = tarnwick::platform::CalendarSeconds();
  std::lock_guard<std::mutex> guard(lock_);
  if (now < earliest_due_) return;  // nothing is due
  if (now >= latest_due_) {
    RunEverything();
    return;
  }

  // The due closed runs leave the heap for the end of its vector, where they are put in the order
  // of scheduling and run; the open run comes after all of them. What is left of them goes back
  // into the heap, in place: a tick allocates nothing.
  auto due = closed_.end();
  while (due != closed_.begin() && closed_.front().head <= now) {
    std::pop_heap(closed_.begin(), due, Later);
    --due;
  }
  std::sort(due, closed_.end(), [](const Run& a, const Run& b) { return a.begin < b.begin; });
  for (auto run = due; run != closed_.end(); ++run) RunDuePrefix(*run, now);
  auto kept = due;
  for (auto run = due; run != closed_.end(); ++run) {
    if (run->empty()) continue;
    *kept++ = *run;
    std::push_heap(closed_.begin(), kept, Later);
  }
  closed_.erase(kept, closed_.end());
  if (!open_.empty() && open_.head <= now) RunDuePrefix(open_, now);
  earliest_due_ = std::numeric_limits<std::int64_t>::max();
  if (!open_.empty()) earliest_due_ = open_.head;
  if (!closed_.empty()) earliest_due_ = std::min(earliest_due_, closed_.front().head);
  if (log_.waiting() == 0) latest_due_ = std::numeric_limits<std::int64_t>::min();
}

void Timer::RunDuePrefix(Run& run, std::int64_t now) {
  run.begin = log_.RemoveFrom(run.begin, [now](tarnwick::TimerTask& task) {
    if (task.due > now) return false;
    tarnwick::Contain(kCheckDropped, task.callable);
    return true;
  });
  if (!run.empty()) run.head = log_.At(run.begin).due;
}

void Timer::RunEverything() {
  log_.RemoveWhile(log_.begin(), log_.end(), [](tarnwick::TimerTask& task) {
    tarnwick::Contain(kCheckDropped, task.callable);
    return true;
  });
  closed_.clear();
  open_ = Run{};
  earliest_due_ = std::numeric_limits<std::int64_t>::max();
  latest_due_ = std::numeric_limits<std::int64_t>::min();
}

std::size_t Timer::Waiting() const {
  std::lock_guard<std::mutex> guard(lock_);
  return log_.waiting();
}

}  // namespace Helper
