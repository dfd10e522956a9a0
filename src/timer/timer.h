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
#include "src/timer/task_log.h"

namespace Helper {

class Timer {
 public:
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
    Append(bound, delay);
  }

  // The tick: runs every task due at this reading of the clock, in the order of scheduling, and
  // removes them. A task that throws is logged and dropped; the other due tasks still run. Costs
  // the tasks due, not those waiting; returns at once when nothing is due.
  void Update();

  // Tasks waiting to run.
  std::size_t Waiting() const;

 private:
  // A run: where a stretch of the log begins whose due times never fall from one task to the next
  // (the log's order is the order of scheduling). Its due tasks are always a prefix, and come
  // before those of every later stretch. A tick walks each due run from its first task, taking due
  // tasks, and stops at the first that is not due: there the run begins now. A walk that takes a
  // stretch's last task runs on into the next stretch and takes its due tasks, as that stretch's
  // own walk would, in the same order; that run then finds its first task gone and ends. So due
  // tasks run in the order of scheduling, and a run needs no end: 16 bytes, where due times
  // interleave as many runs as half the tasks.
  struct Run {
    std::uint64_t begin = tarnwick::TaskLog::kNoTask;  // its first waiting task
    std::int64_t head = 0;                             // that task's due time, the run's earliest
    bool empty() const { return begin == tarnwick::TaskLog::kNoTask; }
  };

  void Append(std::function<void()>& callable, std::int32_t delay);
  // Runs the due prefix of `run` and takes it off.
  void RunDuePrefix(Run& run, std::int64_t now);
  // Runs every waiting task, in the order of scheduling: the tick at which all are due.
  void RunEverything();

  // The tick's id as given to the host, kept so that the teardown needs no memory from the game
  // to unregister it: a tick left registered would outlive the library's code.
  const FString id_;
  mutable std::mutex lock_;
  // Everything below is GUARDED_BY(lock_).
  // The waiting tasks, in the order of scheduling. Tasks are held by value: a task's callable
  // with its bound arguments (a weak reference for a cull check) fits std::function's inline
  // storage.
  tarnwick::TaskLog log_;
  // The log's waiting tasks fall into runs. Due times grow with the order of scheduling as long
  // as the interval and the clock do; a reload that shortens the interval, or the clock set back,
  // starts a new run. So there are few runs, and a tick takes the due prefix of each due run in
  // the order of the runs: the order of scheduling, with no merge.
  Run open_;  // the last run, which new tasks extend while their due times allow
  std::int64_t open_last_due_ = 0;  // the due time of the last task appended
  std::vector<Run> closed_;  // the other runs with waiting tasks: a heap, earliest head first
  // No waiting task is due before earliest_due_ or after latest_due_.
  std::int64_t earliest_due_ = std::numeric_limits<std::int64_t>::max();
  std::int64_t latest_due_ = std::numeric_limits<std::int64_t>::min();
};

}  // namespace Helper

#endif  // TARNWICK_SRC_TIMER_TIMER_H_
