// Helper::Timer: runs a callable once, a whole number of seconds after it was handed over, from
// the host's timer callback "TW.HelperTimer.Update". One process-wide instance, created on first
// use and torn down when the library is detached.
#ifndef TARNWICK_SRC_TIMER_TIMER_H_
#define TARNWICK_SRC_TIMER_TIMER_H_

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "src/host/clock.h"
#include "src/host/fstring.h"

namespace Helper {

class Timer {
 public:
  // A waiting task. Its due time is the key of the bucket that holds it.
  struct Task {
    std::function<void()> callable;
    std::uint64_t sequence;  // the order of scheduling: due tasks run by it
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
  // removes them. A task that throws is logged and dropped; the other due tasks still run. Costs
  // the tasks due, not those waiting; returns at once when nothing is due.
  void Update();

  // Tasks waiting to run.
  std::size_t Waiting() const;

 private:
  void Append(std::function<void()> callable, std::int32_t delay);

  // The tick's id as given to the host, kept so that the teardown needs no memory from the game
  // to unregister it: a tick left registered would outlive the library's code.
  const FString id_;
  mutable std::mutex lock_;
  // Waiting tasks, GUARDED_BY(lock_). One bucket per due time (calendar seconds), each in the
  // order of scheduling; the earliest bucket comes first, so a tick takes the due ones from the
  // front and never looks at the others. Due times need not grow with the order of scheduling (a
  // reload can shorten the interval), so a tick that takes several buckets merges them by
  // sequence. Tasks are held by value: a task's callable with its bound arguments (a weak
  // reference for a cull check) fits std::function's inline storage.
  using Bucket = std::vector<Task>;
  std::map<std::int64_t, Bucket> buckets_;
  // The bucket the last task went to: the next one usually has the same due time. Reset whenever
  // a tick removes buckets. GUARDED_BY(lock_)
  std::map<std::int64_t, Bucket>::iterator last_bucket_ = buckets_.end();
  std::uint64_t next_sequence_ = 0;  // GUARDED_BY(lock_)
  std::size_t waiting_ = 0;          // GUARDED_BY(lock_)
  // Kept from tick to tick so that a tick allocates nothing once they have grown: the buckets
  // taken out, the merge's cursors, and the storage of a bucket that ran, for the next new one.
  // GUARDED_BY(lock_)
  struct Cursor {
    std::uint64_t sequence;  // of the task it points at
    std::size_t bucket;
    std::size_t position;
  };
  std::vector<Bucket> due_;
  std::vector<Cursor> cursors_;
  Bucket spare_;
};

}  // namespace Helper

#endif  // TARNWICK_SRC_TIMER_TIMER_H_
