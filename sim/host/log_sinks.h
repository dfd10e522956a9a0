// The host's log sinks: a file under the server folder (ArkApi/logs/ArkApi.log) and a recording
// sink that keeps every formatted line and counts flushes, for tests and reports.
#ifndef TARNWICK_SIM_HOST_LOG_SINKS_H_
#define TARNWICK_SIM_HOST_LOG_SINKS_H_

#include <spdlog/sinks/base_sink.h>

#include <mutex>
#include <string>
#include <vector>

#include "src/host/host_export.h"

namespace sim {

class ARK_API RecordingSink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::vector<std::string> lines() const;
  std::vector<std::string> TakeLines();
  int flushes() const;
  // Fault switch: every line written from now on throws inside the sink.
  void set_fail(bool fail);

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override;
  void flush_() override;

 private:
  mutable std::mutex data_lock_;
  std::vector<std::string> lines_;
  int flushes_ = 0;
  bool fail_ = false;
};

}  // namespace sim

#endif  // TARNWICK_SIM_HOST_LOG_SINKS_H_
