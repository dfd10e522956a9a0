#include "sim/server/reading_checks.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <utility>

#include "sim/scenario/reading_check.h"
#include "src/core/config_rules.h"

namespace sim::server {

using Verdict = check::ConfigCheck::Verdict;

// Shared with the thread, which may outlive the object once abandoned.
struct ReadingChecks::State {
  // The thread: one check at a time, in the order given, until told to stop.
  void Run() {
    std::unique_lock<std::mutex> lock(mutex);
    while (true) {
      changed.wait(lock, [this] { return stop || !waiting.empty(); });
      if (stop) return;
      Job job = std::move(waiting.front());
      waiting.pop_front();
      busy = true;
      lock.unlock();
      Done result = Check(std::move(job));
      lock.lock();
      busy = false;
      done.push_back(std::move(result));
      changed.notify_all();
    }
  }

  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Job> waiting;  // GUARDED_BY(mutex)
  std::vector<Done> done;   // GUARDED_BY(mutex)
  bool busy = false;        // GUARDED_BY(mutex): a check is under way
  bool stop = false;        // GUARDED_BY(mutex)
};

ReadingChecks::ReadingChecks() : state_(std::make_shared<State>()) {
  // The thread holds the state itself, so that an abandoned thread never reaches a freed one.
  thread_ = std::thread([state = state_] { state->Run(); });
}

ReadingChecks::~ReadingChecks() {
  {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stop = true;
  }
  state_->changed.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ReadingChecks::Submit(Job job) {
  {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    state_->waiting.push_back(std::move(job));
  }
  state_->changed.notify_all();
}

std::vector<ReadingChecks::Done> ReadingChecks::TakeDone() {
  const std::lock_guard<std::mutex> lock(state_->mutex);
  return std::exchange(state_->done, {});
}

std::size_t ReadingChecks::outstanding() const {
  const std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->waiting.size() + (state_->busy ? 1 : 0) + state_->done.size();
}

bool ReadingChecks::WaitAll(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(state_->mutex);
  return state_->changed.wait_for(lock, timeout,
                                  [this] { return state_->waiting.empty() && !state_->busy; });
}

void ReadingChecks::Abandon() {
  {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stop = true;
    state_->waiting.clear();
  }
  state_->changed.notify_all();
  if (thread_.joinable()) thread_.detach();
}

ReadingChecks::Done ReadingChecks::Check(Job job) {
  Done done;
  done.how = job.how;
  done.at_load = job.at_load;
  try {
    Judge(job.reading, done);
  } catch (const std::exception& error) {
    // A check that fails (it ran out of memory, say) is told as such; it must not end the server.
    done.failed = error.what();
  }
  return done;
}

void ReadingChecks::Judge(const session::ConfigReading& reading, Done& done) {
  done.unopened = reading.Unopened();
  done.check = scenario::CheckReading(reading);
  if (reading.found() != session::ConfigReading::Found::kFile) return;
  const bool wanted =
      done.at_load ? !done.check.not_json : done.check.verdict == Verdict::kAccepted;
  if (wanted) done.document = tarnwick::ParseConfigFile(reading.file().string());
}

}  // namespace sim::server
