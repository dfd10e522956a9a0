/*
 * Collapses repeated log events into one summary line per period. Note counts an event by its kind
 * and writes the first detailed event of each kind at once. Flush and Finish end the period, and
 * WriteSummary writes a line only when some event went unwritten, then clears the counts.
 */
#include "sim/rcon/log_digest.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace sim::rcon {

LogDigest::LogDigest(std::string title, Duration period, Sink sink)
    : title_(std::move(title)), period_(period), sink_(std::move(sink)) {}

void LogDigest::Note(std::string_view kind, TimePoint now, std::string_view detail) {
  // A period that is over is summed up before this event opens the next one: with a 10 s period
  // begun at t=0, an event at t=12 closes that period and opens one ending at t=22.
  Flush(now);
  if (!open_) {
    open_ = true;
    period_end_ = now + period_;
  }
  auto found = std::find_if(kinds_.begin(), kinds_.end(),
                            [&](const Kind& entry) { return entry.name == kind; });
  if (found == kinds_.end()) {
    kinds_.push_back(Kind{std::string(kind)});
    found = kinds_.end() - 1;
  }
  ++found->count;
  if (!detail.empty() && !found->shown) {
    found->shown = true;
    if (sink_) sink_(detail);
  } else {
    hidden_ = true;
  }
}

void LogDigest::Flush(TimePoint now) {
  if (open_ && now >= period_end_) WriteSummary();
}

void LogDigest::Finish() {
  if (open_) WriteSummary();
}

void LogDigest::WriteSummary() {
  if (hidden_ && sink_) {
    // duration_cast truncates, so a 1500 ms period reads as "1 s".
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(period_).count();
    std::vector<std::string> counts;
    for (const Kind& kind : kinds_) {
      if (kind.count > 0) counts.push_back(fmt::format("{} {}", kind.name, kind.count));
    }
    sink_(fmt::format("{}, last {} s:{}{}", title_, seconds, counts.empty() ? "" : " ",
                      fmt::join(counts, ", ")));
  }
  // Kinds stay listed across periods, and a kind left at count 0 is left out of the next summary.
  for (Kind& kind : kinds_) {
    kind.count = 0;
    kind.shown = false;
  }
  open_ = false;
  hidden_ = false;
}

}  // namespace sim::rcon
