#include "sim/host/teardown_log.h"

#include <mutex>
#include <utility>

namespace sim {

namespace {
std::mutex lock;
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}
}  // namespace

void NoteTeardown(const char* what) {
  std::lock_guard<std::mutex> guard(lock);
  Log().emplace_back(what);
}

std::vector<std::string> TakeTeardownLog() {
  std::lock_guard<std::mutex> guard(lock);
  return std::exchange(Log(), {});
}

}  // namespace sim
