/*
 * Keeps tasks in fixed-size chunks held by pointer; a released chunk joins the tail of a spare
 * list that AddChunk draws from, and the vector's null front is trimmed as chunks are released.
 */
#include "src/timer/task_log.h"

#include <utility>

namespace tarnwick {

TaskLog::~TaskLog() {
  for (std::size_t i = front_; i < chunks_.size(); ++i) delete chunks_[i];
  while (spares_) delete std::exchange(spares_, spares_->next_spare);
}

void TaskLog::AddChunk() {
  Chunk* chunk = spares_ ? std::exchange(spares_, spares_->next_spare) : new Chunk;
  if (!spares_) last_spare_ = nullptr;
  try {
    chunks_.push_back(chunk);
  } catch (...) {
    // When the push fails, the chunk goes back to the head of the spare list.
    chunk->next_spare = std::exchange(spares_, chunk);
    if (!last_spare_) last_spare_ = chunk;
    throw;
  }
}

void TaskLog::Release(std::uint64_t number) noexcept {
  // A chunk is released only once it is fully appended: with kChunkTasks 64 and end_ 100, chunk 1
  // (tasks 64 to 127) waits.
  if ((number + 1) * kChunkTasks > end_) return;  // it takes the appends to come
  Chunk*& slot = chunks_[front_ + (number - first_chunk_)];
  slot->next_spare = nullptr;
  (last_spare_ ? last_spare_->next_spare : spares_) = slot;
  last_spare_ = slot;
  slot = nullptr;
  while (front_ < chunks_.size() && chunks_[front_] == nullptr) {
    ++front_;
    ++first_chunk_;
  }
  if (front_ == chunks_.size()) {
    chunks_.clear();
    front_ = 0;
  } else if (front_ >= chunks_.size() - front_) {
    // Moving pointers within the vector's own storage: nothing is allocated.
    chunks_.erase(chunks_.begin(), chunks_.begin() + static_cast<std::ptrdiff_t>(front_));
    front_ = 0;
  }
}

}  // namespace tarnwick
