// The host's log sinks: a file under the server folder (ArkApi/logs/ArkApi.log) and a recording
// sink that keeps every formatted line and counts flushes, for tests and reports. The host hands
// them out wrapped in HostSink.
#ifndef TARNWICK_SIM_HOST_LOG_SINKS_H_
#define TARNWICK_SIM_HOST_LOG_SINKS_H_

#include <spdlog/details/file_helper.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>

#include <memory>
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

// The host's log file.
class FileSink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  explicit FileSink(const std::string& path);

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override;
  void flush_() override;

 private:
  spdlog::details::file_helper file_;
};

// A sink whose formatter slot the host can take back. Any logger that sets a pattern puts a
// formatter of its own making into the sinks it writes to, the plugin's logger included, and that
// formatter's code lives in the plugin's library. The host puts its own formatter back while the
// plugin is still mapped (UseHostFormatter). When the library went away first, as after an attach
// that reported failure on Windows (LoadLibrary unmaps it before it returns), the plugin's
// formatter can no longer be destroyed: AbandonForeignFormatter leaks it instead.
class HostFormattedSink {
 public:
  virtual ~HostFormattedSink() = default;
  virtual void UseHostFormatter(const std::string& pattern) = 0;
  // Replaces the formatter unless it is the one the host put in last; the replaced one is
  // abandoned, not destroyed.
  virtual void AbandonForeignFormatter(const std::string& pattern) = 0;
};

template <class Sink>
class HostSink final : public Sink, public HostFormattedSink {
 public:
  using Sink::Sink;

  void UseHostFormatter(const std::string& pattern) override {
    std::lock_guard guard(this->mutex_);
    this->formatter_ = std::make_unique<spdlog::pattern_formatter>(pattern);
    own_ = this->formatter_.get();
  }

  void AbandonForeignFormatter(const std::string& pattern) override {
    std::lock_guard guard(this->mutex_);
    if (this->formatter_.get() == own_) return;
    // Deliberately leaked: its destructor is in the unmapped library.
    (void)this->formatter_.release();
    this->formatter_ = std::make_unique<spdlog::pattern_formatter>(pattern);
    own_ = this->formatter_.get();
  }

 private:
  // Compared, never dereferenced. While the host's formatter is alive no other object can have
  // its address, so a different pointer means somebody else's formatter.
  const spdlog::formatter* own_ = nullptr;
};

}  // namespace sim

#endif  // TARNWICK_SIM_HOST_LOG_SINKS_H_
