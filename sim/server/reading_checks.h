// The config checks of what the plugin read (ConfigReading), made on a thread of their own: the
// check of a large file can take many seconds, and serve's loop (the console, RCON, the game's
// seconds) must not wait for it. The checks are made one at a time, in the order the readings
// came, and come back in that order.
#ifndef TARNWICK_SIM_SERVER_READING_CHECKS_H_
#define TARNWICK_SIM_SERVER_READING_CHECKS_H_

#include <chrono>
#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sim/check/config_check.h"
#include "sim/session/config_reading.h"

namespace sim::server {

class ReadingChecks {
 public:
  struct Job {
    std::string how;  // for people: "at load", "by tw.reload on the console at 42 s"
    session::ConfigReading reading;
    // The plugin keeps the document it read at load even when its values are refused, so then
    // the document is wanted whenever it parses; at a reload only when the check accepts it.
    bool at_load = false;
  };
  struct Done {
    std::string how;
    bool at_load = false;
    // Why the plugin could not open the file, in an admin's words (ConfigReading::Unopened);
    // empty when it could, or when there was no file.
    std::string unopened;
    check::ConfigCheck check;
    // The document as the plugin's reader parsed the copy, when wanted (see Job::at_load).
    std::optional<nlohmann::json> document;
    // Why the check itself could not be made (it ran out of memory, say); empty when it was.
    std::string failed;
  };

  ReadingChecks();
  // Waits for the check under way unless Abandon() was called; checks not begun are dropped.
  ~ReadingChecks();
  ReadingChecks(const ReadingChecks&) = delete;
  ReadingChecks& operator=(const ReadingChecks&) = delete;

  // Queues the check of `job`'s reading. The copy stays until its check is done.
  void Submit(Job job);
  // The checks done since the last call, in the order they were given; never waits.
  std::vector<Done> TakeDone();
  // The checks given and not yet taken back by TakeDone, done or not.
  std::size_t outstanding() const;
  // Waits at most `timeout` for every check given to be done; true when they are.
  bool WaitAll(std::chrono::milliseconds timeout);
  // Leaves a check under way to itself: the thread goes on alone and the destructor does not wait
  // for it. The process must then end without running static destructors (std::_Exit), which the
  // check may still be using.
  void Abandon();

  // The check of one reading, as the thread makes it: the file by the plugin's own reader and
  // rules, then the lint; a reading the plugin could not open is missing or unreadable, as the
  // plugin's reply says. A check that fails itself says why in Done::failed.
  static Done Check(Job job);

 private:
  struct State;
  static void Judge(const session::ConfigReading& reading, Done& done);

  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace sim::server

#endif  // TARNWICK_SIM_SERVER_READING_CHECKS_H_
