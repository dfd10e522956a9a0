// Helper::Timer: runs a callable once, a whole number of seconds after it was handed over, from
// the host's timer callback "TW.HelperTimer.Update". One process-wide instance, created on first
// use and torn down when the library is detached.
#ifndef TARNWICK_SRC_TIMER_TIMER_H_
#define TARNWICK_SRC_TIMER_TIMER_H_

#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "src/host/clock.h"
#include "src/host/fstring.h"

namespace Helper {

class Timer {
 public:
  struct Task {
    std::function<void()> callable;
    std::int64_t due_time;  // calendar seconds
  };

  inline static constexpr const char* kTimerId = "TW.HelperTimer.Update";

  // The single scheduler. The first call creates it and registers its tick with the host; when
  // that registration throws, nothing is created, the error passes to the caller, and the next
  // call tries again. Safe against concurrent first calls.
  static Timer& Get();

  // Registers the tick under kTimerId. Public so that tests can run a scheduler of their own.
  Timer();
  // Unregisters the tick and discards waiting tasks without running them.
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // Runs `callable(args...)` once, at the first tick whose clock reads now + delay or later; a
  // delay of zero or less makes it due at the next tick. Copies of `args` are bound now. Never
  // runs the task itself. REQUIRES: not called from inside a task (the lock is not re-entrant).
  template <class F, class... Args>
  void Schedule(F&& callable, std::int32_t delay, Args&&... args) {
    std::function<void()> bound = [fn = std::forward<F>(callable),
                                   ... bound_args = std::forward<Args>(args)]() mutable {
      std::invoke(fn, bound_args...);
    };
    Append(std::move(bound), delay);
  }

  // The tick: runs every task due at this reading of the clock, in the order of scheduling, and
  // removes them. A task that throws is logged and dropped; the other due tasks still run.
  void Update();

  // Tasks waiting to run.
  std::size_t Waiting() const;

 private:
  void Append(std::function<void()> callable, std::int32_t delay);

  // The tick's id as given to the host, kept so that the teardown needs no memory from the game
  // to unregister it: a tick left registered would outlive the library's code.
  const FString id_;
  mutable std::mutex lock_;
  // GUARDED_BY(lock_), in the order of scheduling. Tasks are held by value: the list is their
  // only owner, and a task's callable with its bound arguments (a weak reference for a cull
  // check) fits std::function's inline storage, so a waiting task costs no allocation of its own.
  std::vector<Task> tasks_;
  // No task is due before this time. GUARDED_BY(lock_)
  std::int64_t earliest_due_ = std::numeric_limits<std::int64_t>::max();
};

}  // namespace Helper

#endif  // TARNWICK_SRC_TIMER_TIMER_H_
