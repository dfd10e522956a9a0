/*
 * Bodies of the two host sinks. spdlog's base_sink calls sink_it_ and flush_ under its own mutex.
 * RecordingSink also guards its data with data_lock_, so lines, flushes and set_fail can be used
 * from any thread.
 */
#include "sim/host/log_sinks.h"

#include <stdexcept>
#include <utility>

namespace sim {

// false asks file_helper to append, so the log of an earlier run in the same folder is kept.
FileSink::FileSink(const std::string& path) { file_.open(path, false); }

void FileSink::sink_it_(const spdlog::details::log_msg& msg) {
  spdlog::memory_buf_t formatted;
  formatter_->format(msg, formatted);
  file_.write(formatted);
}

void FileSink::flush_() { file_.flush(); }

void RecordingSink::sink_it_(const spdlog::details::log_msg& msg) {
  std::lock_guard<std::mutex> guard(data_lock_);
  // Thrown before formatting, so the failed line is never recorded.
  if (fail_) throw std::runtime_error("recording sink: injected failure");
  spdlog::memory_buf_t formatted;
  formatter_->format(msg, formatted);
  std::string line(formatted.data(), formatted.size());
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  lines_.push_back(std::move(line));
}

void RecordingSink::flush_() {
  std::lock_guard<std::mutex> guard(data_lock_);
  ++flushes_;
}

std::vector<std::string> RecordingSink::lines() const {
  std::lock_guard<std::mutex> guard(data_lock_);
  return lines_;
}

std::vector<std::string> RecordingSink::TakeLines() {
  std::lock_guard<std::mutex> guard(data_lock_);
  // Leaves the list empty for the next test.
  return std::exchange(lines_, {});
}

int RecordingSink::flushes() const {
  std::lock_guard<std::mutex> guard(data_lock_);
  return flushes_;
}

void RecordingSink::set_fail(bool fail) {
  std::lock_guard<std::mutex> guard(data_lock_);
  fail_ = fail;
}

}  // namespace sim
