/*
 * Collects the names NoteTeardown reports into one process-wide list under a mutex;
 * TakeTeardownLog returns that list and empties it.
 */
#include "sim/host/teardown_log.h"

#include <mutex>
#include <utility>

#include "src/host/teardown_probe.h"

namespace sim {

namespace {
std::mutex lock;
std::vector<std::string>& Log() {
  // Built on first use, whatever order other statics are destroyed in.
  static std::vector<std::string> log;
  return log;
}
}  // namespace

std::vector<std::string> TakeTeardownLog() {
  std::lock_guard<std::mutex> guard(lock);
  return std::exchange(Log(), {});
}

}  // namespace sim

namespace tarnwick::probe {

void NoteTeardown(const char* what) {
  std::lock_guard<std::mutex> guard(sim::lock);
  sim::Log().emplace_back(what);
}

}  // namespace tarnwick::probe
