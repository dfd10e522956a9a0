// Keeps a server's log from growing with the number of connections: events of one kind are
// counted over a period and summed up in one line when it ends, so a flood of connections, or a
// monitoring tool that connects every few seconds, adds a line per period, not per connection.
//
// A kind noted with a detail (a ban, a dropped packet, a failed login) has its first event of each
// period written at once in full, so that failures stay visible as they happen; the rest of that
// period's events of the kind go into the summary. A kind noted without a detail (a connection
// opened or closed) only ever shows in the summary. The summary counts every event of the period
// and is written when the period is over and at least one of its events was not written in full.
//
// Not thread-safe; time comes from the caller.
#ifndef TARNWICK_SIM_RCON_LOG_DIGEST_H_
#define TARNWICK_SIM_RCON_LOG_DIGEST_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sim::rcon {

class LogDigest {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  using Duration = std::chrono::steady_clock::duration;
  using Sink = std::function<void(std::string_view)>;

  // `title` starts each summary line ("RCON, last 10 s: connections 12, closed 12"). `sink` may
  // be empty (nothing is written).
  LogDigest(std::string title, Duration period, Sink sink);

  // Counts one event of `kind` (a plural noun, e.g. "failed logins") and writes `detail` at once
  // when it is not empty and the kind has not been written yet this period. Ends a period that is
  // over first.
  void Note(std::string_view kind, TimePoint now, std::string_view detail = {});

  // Writes the summary of the period when it is over at `now`. Call it regularly.
  void Flush(TimePoint now);
  // Writes the summary of the running period now, over or not (at shutdown).
  void Finish();

 private:
  void WriteSummary();

  struct Kind {
    std::string name;
    std::uint64_t count = 0;
    bool shown = false;  // an event of the kind was written in full this period
  };

  std::string title_;
  Duration period_;
  Sink sink_;
  std::vector<Kind> kinds_;  // in the order first seen; few
  bool open_ = false;        // a period is running (it starts at its first event)
  bool hidden_ = false;      // the period holds an event not written in full
  TimePoint period_end_{};
};

}  // namespace sim::rcon

#endif  // TARNWICK_SIM_RCON_LOG_DIGEST_H_
