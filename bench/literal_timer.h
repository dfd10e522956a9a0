// The reference scheduler the benchmarks compare Helper::Timer against: the straightforward
// design, kept deliberately naive. Each task is its own shared record; the tick walks the list and
// erases each task right after it ran, so every task behind it moves up one place.
#ifndef TARNWICK_BENCH_LITERAL_TIMER_H_
#define TARNWICK_BENCH_LITERAL_TIMER_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "src/host/clock.h"

namespace tw_bench {

class LiteralTimer {
 public:
  struct Task {
    std::function<void()> callable;
    std::int64_t due_time;
  };

  template <class F, class... Args>
  void Schedule(F&& callable, std::int32_t delay, Args&&... args) {
    std::lock_guard<std::mutex> guard(lock_);
    std::function<void()> bound = [fn = std::forward<F>(callable),
                                   ... bound_args = std::forward<Args>(args)]() mutable {
      std::invoke(fn, bound_args...);
    };
    const std::int64_t due = tarnwick::platform::CalendarSeconds() + std::int64_t{delay};
    tasks_.push_back(std::make_shared<Task>(Task{std::move(bound), due}));
  }

  void Update() {
    const std::int64_t now = tarnwick::platform::CalendarSeconds();
    std::lock_guard<std::mutex> guard(lock_);
    for (auto it = tasks_.begin(); it != tasks_.end();) {
      if ((*it)->due_time <= now) {
        (*it)->callable();
        it = tasks_.erase(it);
      } else {
        ++it;
      }
    }
  }

  std::size_t Waiting() const { return tasks_.size(); }
  void Clear() { tasks_.clear(); }

 private:
  std::mutex lock_;
  std::vector<std::shared_ptr<Task>> tasks_;
};

}  // namespace tw_bench

#endif  // TARNWICK_BENCH_LITERAL_TIMER_H_
