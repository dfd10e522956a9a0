#include "src/timer/timer.h"

#include <algorithm>
#include <iterator>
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
  auto bucket = last_bucket_;
  if (bucket == buckets_.end() || bucket->first != due) bucket = buckets_.try_emplace(due).first;
  Bucket& tasks = bucket->second;
  if (tasks.capacity() == 0) tasks.swap(spare_);  // a new bucket takes the storage of one that ran
  try {
    tasks.push_back(Task{std::move(callable), next_sequence_});
  } catch (...) {
    // No task was added: a bucket made for it goes again, so that every bucket holds a task.
    if (tasks.empty()) {
      buckets_.erase(bucket);
      last_bucket_ = buckets_.end();
    }
    throw;
  }
  last_bucket_ = bucket;
  ++next_sequence_;
  ++waiting_;
}

void Timer::Update() {
  const std::int64_t now = tarnwick::platform::CalendarSeconds();
  std::lock_guard<std::mutex> guard(lock_);
  if (buckets_.empty() || buckets_.begin()->first > now) return;  // nothing is due

  // Whatever can fail comes before a task leaves its bucket, so a tick that fails here leaves
  // every task waiting. Moving the buckets out and erasing them cannot fail.
  const auto end = buckets_.upper_bound(now);
  const auto count = static_cast<std::size_t>(std::distance(buckets_.begin(), end));
  due_.reserve(count);
  cursors_.reserve(count);
  for (auto it = buckets_.begin(); it != end; ++it) due_.push_back(std::move(it->second));
  buckets_.erase(buckets_.begin(), end);
  last_bucket_ = buckets_.end();

  // Run the due tasks in the order of scheduling: a merge of the buckets by sequence. A cursor
  // runs on as long as its bucket's next task comes before every other bucket's, so buckets that
  // do not interleave (the usual case) cost no heap operation per task.
  const auto later = [](const Cursor& a, const Cursor& b) { return a.sequence > b.sequence; };
  cursors_.clear();
  for (std::size_t b = 0; b < due_.size(); ++b)
    cursors_.push_back({due_[b].front().sequence, b, 0});
  std::make_heap(cursors_.begin(), cursors_.end(), later);
  while (!cursors_.empty()) {
    std::pop_heap(cursors_.begin(), cursors_.end(), later);
    Cursor& next = cursors_.back();
    const std::uint64_t others =
        cursors_.size() > 1 ? cursors_.front().sequence : std::numeric_limits<std::uint64_t>::max();
    const Bucket& bucket = due_[next.bucket];
    do {
      tarnwick::Contain(kCheckDropped, bucket[next.position].callable);
      ++next.position;
    } while (next.position < bucket.size() && bucket[next.position].sequence < others);
    if (next.position < bucket.size()) {
      next.sequence = bucket[next.position].sequence;
      std::push_heap(cursors_.begin(), cursors_.end(), later);
    } else {
      cursors_.pop_back();
    }
  }

  // Every due task ran once (or failed and was dropped): they go now, and the largest storage is
  // kept for the next new bucket.
  for (Bucket& bucket : due_) {
    waiting_ -= bucket.size();
    bucket.clear();
    if (bucket.capacity() > spare_.capacity()) spare_.swap(bucket);
  }
  due_.clear();
}

std::size_t Timer::Waiting() const {
  std::lock_guard<std::mutex> guard(lock_);
  return waiting_;
}

}  // namespace Helper
