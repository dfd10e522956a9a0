// The plain scan: the scheduler as it was before waiting tasks were kept by due time, the baseline
// of the timer's shapes. Tasks by value in one list in the order of scheduling; the tick returns at
// once when nothing can be due, and otherwise walks the whole list in one pass, running each due
// task and moving the others up. A tick costs every waiting task, due or not, but nothing more.
#ifndef TARNWICK_BENCH_SCAN_TIMER_H_
#define TARNWICK_BENCH_SCAN_TIMER_H_

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

#include "src/core/contain.h"
#include "src/host/clock.h"

namespace tw_bench {

class ScanTimer {
 public:
  template <class F, class... Args>
  void Schedule(F&& callable, std::int32_t delay, Args&&... args) {
    std::function<void()> bound = [fn = std::forward<F>(callable),
                                   ... bound_args = std::forward<Args>(args)]() mutable {
      std::invoke(fn, bound_args...);
    };
    std::lock_guard<std::mutex> guard(lock_);
    const std::int64_t due = tarnwick::platform::CalendarSeconds() + std::int64_t{delay};
    tasks_.push_back(Task{std::move(bound), due});
    earliest_due_ = std::min(earliest_due_, due);
  }

  void Update() {
    const std::int64_t now = tarnwick::platform::CalendarSeconds();
    std::lock_guard<std::mutex> guard(lock_);
    if (now < earliest_due_) return;
    std::int64_t earliest = std::numeric_limits<std::int64_t>::max();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
      Task& task = tasks_[i];
      if (task.due <= now) {
        tarnwick::Contain(kFailed, task.callable);
        continue;
      }
      earliest = std::min(earliest, task.due);
      if (kept != i) tasks_[kept] = std::move(tasks_[i]);
      ++kept;
    }
    tasks_.erase(tasks_.begin() + static_cast<std::ptrdiff_t>(kept), tasks_.end());
    earliest_due_ = earliest;
  }

  std::size_t Waiting() const { return tasks_.size(); }

 private:
  struct Task {
    std::function<void()> callable;
    std::int64_t due;
  };
  static constexpr tarnwick::Failure kFailed{"a task failed: ", "a task failed"};

  std::mutex lock_;
  std::vector<Task> tasks_;
  std::int64_t earliest_due_ = std::numeric_limits<std::int64_t>::max();
};

}  // namespace tw_bench

#endif  // TARNWICK_BENCH_SCAN_TIMER_H_
