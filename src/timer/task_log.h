// The timer's waiting tasks, in the order they were scheduled. Each task keeps the position it was
// given (0 for the first task ever appended, then 1, 2, ...) until it goes, so positions compare
// as the order of scheduling. Storage comes in chunks of kChunkTasks tasks, reused through a
// pool; a chunk goes back to the pool once every task in it has gone. A waiting task costs its own
// bytes and a share of a chunk, nothing per due time.
#ifndef TARNWICK_SRC_TIMER_TASK_LOG_H_
#define TARNWICK_SRC_TIMER_TASK_LOG_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace tarnwick {

struct TimerTask {
  std::function<void()> callable;  // empty once the task has gone
  std::int64_t due;                // calendar seconds
};

class TaskLog {
 public:
  static constexpr std::uint64_t kChunkTasks = 256;
  // What RemoveFrom returns when it stopped at a task that has gone, or at end().
  static constexpr std::uint64_t kNoTask = ~std::uint64_t{0};

  TaskLog() = default;
  // Destroys the waiting tasks, with their callables and bound arguments, without running them.
  ~TaskLog();
  TaskLog(const TaskLog&) = delete;
  TaskLog& operator=(const TaskLog&) = delete;

  // The position the next task appended takes.
  std::uint64_t end() const { return end_; }
  // No waiting task has a position before this one.
  std::uint64_t begin() const { return first_chunk_ * kChunkTasks; }
  std::size_t waiting() const { return waiting_; }

  // Appends a task at end(), taking `callable` (left empty). Throws std::bad_alloc, with nothing
  // appended and `callable` as it was, when there is no storage for it.
  void Append(std::function<void()>& callable, std::int64_t due) {
    if (end_ % kChunkTasks == 0) AddChunk();  // the last chunk is full, or there is none
    Chunk* chunk = chunks_.back();
    const std::size_t slot = end_ % kChunkTasks;
    TimerTask& task = chunk->tasks[slot];
    task.callable.swap(callable);
    task.due = due;
    ++chunk->live;
    ++end_;
    ++waiting_;
  }

  // The waiting task at `position`. REQUIRES: it is waiting.
  const TimerTask& At(std::uint64_t position) const {
    return ChunkAt(position)->tasks[position % kChunkTasks];
  }

  // Walks the consecutive waiting tasks from `position` in order, calling `take(task)` on each:
  // when it returns true, the task goes (its callable and bound arguments destroyed) and the walk
  // goes on; when it returns false, the walk stops and returns that task's position. A task that
  // has gone, or end(), ends the walk: it returns kNoTask. `take` must not append or remove tasks.
  template <class Take>
  std::uint64_t RemoveFrom(std::uint64_t position, Take&& take) noexcept {
    while (position < end_ && position >= begin()) {
      const std::uint64_t number = position / kChunkTasks;
      Chunk* chunk = ChunkAt(position);
      if (!chunk) break;
      const std::uint64_t stop = std::min(end_, (number + 1) * kChunkTasks);
      bool gone = false;
      bool kept = false;
      for (TimerTask* task = &chunk->tasks[position % kChunkTasks]; position < stop;
           ++position, ++task) {
        if (!task->callable) {
          gone = true;
          break;
        }
        if (!take(*task)) {
          kept = true;
          break;
        }
        task->callable = nullptr;
        --chunk->live;
        --waiting_;
      }
      if (chunk->live == 0) Release(number);
      if (kept) return position;
      if (gone) break;
    }
    return kNoTask;
  }

  // Walks the waiting tasks from `position` up to `end` in order, skipping those that have gone,
  // and calls `take(task)` on each: when it returns true, the task goes (its callable and bound
  // arguments destroyed) and the walk goes on; when it returns false, the walk stops there.
  // Returns where it stopped (`end` when it did not). `take` must not append or remove tasks.
  template <class Take>
  std::uint64_t RemoveWhile(std::uint64_t position, std::uint64_t end, Take&& take) noexcept {
    while (position < end) {
      // Chunks before begin() have gone, some of them perhaps while this walk went on.
      position = std::max(position, begin());
      if (position >= end) break;
      const std::uint64_t number = position / kChunkTasks;
      const std::uint64_t stop = std::min(end, (number + 1) * kChunkTasks);
      Chunk* chunk = ChunkAt(position);
      if (!chunk) {
        position = stop;
        continue;
      }
      bool stopped = false;
      for (TimerTask* task = &chunk->tasks[position % kChunkTasks]; position < stop;
           ++position, ++task) {
        if (!task->callable) continue;
        if (!take(*task)) {
          stopped = true;
          break;
        }
        task->callable = nullptr;
        --chunk->live;
        --waiting_;
      }
      if (chunk->live == 0) Release(number);
      if (stopped) break;
    }
    return position;
  }

 private:
  struct Chunk {
    std::array<TimerTask, kChunkTasks> tasks;
    std::uint64_t live = 0;  // tasks appended and not removed
    Chunk* next_spare = nullptr;
  };

  // Puts a chunk for the next appends at the end, from the pool or new.
  void AddChunk();
  Chunk* ChunkAt(std::uint64_t position) const {
    return chunks_[front_ + (position / kChunkTasks - first_chunk_)];
  }
  // Gives chunk `number`, whose tasks have all gone, back to the pool, unless it still takes the
  // appends to come.
  void Release(std::uint64_t number) noexcept;

  // Chunk first_chunk_ + i is chunks_[front_ + i]; null once all its tasks have gone. The last one
  // takes the next appends; the first is never null. Entries before front_ are left over from
  // chunks that went, and are reused when they are as many as the rest.
  std::vector<Chunk*> chunks_;
  std::size_t front_ = 0;
  std::uint64_t first_chunk_ = 0;
  std::uint64_t end_ = 0;
  std::size_t waiting_ = 0;
  // Chunks whose tasks have all gone, kept for the next appends: the storage of the most tasks
  // ever waiting at once stays with the timer, as a list's capacity would, so a wave of checks
  // that comes and goes allocates nothing the next time. A queue through next_spare, taken in the
  // order the chunks went: a wave's chunks come back in the order of their addresses, which the
  // next walk through them reads ahead best (taken newest first, a tick of a million tasks took
  // 1.3 times as long).
  Chunk* spares_ = nullptr;
  Chunk* last_spare_ = nullptr;
};

}  // namespace tarnwick

#endif  // TARNWICK_SRC_TIMER_TASK_LOG_H_
