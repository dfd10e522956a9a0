// Failed RCON logins, counted per peer address, and the bans they earn: after `max_failures`
// failures within `window` an address is refused for `ban` (as Source dedicated servers do with
// sv_rcon_maxfailures and sv_rcon_banpenalty). A login with the right password from another
// address is not affected.
//
// Memory is bounded: an address's record goes once its failures are older than the window and its
// ban is over, and the table keeps at most `max_addresses` records, forgetting the one whose last
// failure is oldest, banned ones last, when a new address fails past that.
//
// Not thread-safe; time comes from the caller, so tests move it as they like.
#ifndef TARNWICK_SIM_SERVER_LOGIN_THROTTLE_H_
#define TARNWICK_SIM_SERVER_LOGIN_THROTTLE_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace sim::server {

class LoginThrottle {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  using Duration = std::chrono::steady_clock::duration;

  struct Limits {
    int max_failures = 10;
    Duration window = std::chrono::seconds(30);
    Duration ban = std::chrono::seconds(60);
    std::size_t max_addresses = 4096;
  };

  // Throws std::invalid_argument when max_failures is below 1, window or ban is not positive, or
  // max_addresses is 0.
  explicit LoginThrottle(Limits limits);

  // True while `address` (an IPv4 address in host order) is banned at `now`.
  bool Banned(std::uint32_t address, TimePoint now) const;

  // Counts one failed login; true when this failure earned the address a ban (its count of
  // failures starts again from zero when the ban ends).
  bool Fail(std::uint32_t address, TimePoint now);

  // Forgets records with nothing left in force at `now`.
  void Prune(TimePoint now);

  const Limits& limits() const { return limits_; }
  std::size_t tracked() const { return records_.size(); }

 private:
  struct Record {
    std::vector<TimePoint> failures;  // within the window, oldest first; fewer than max_failures
    TimePoint banned_until{};
    TimePoint last_failure{};
  };

  bool Expired(const Record& record, TimePoint now) const;
  void MakeRoom(TimePoint now);

  Limits limits_;
  std::unordered_map<std::uint32_t, Record> records_;
};

}  // namespace sim::server

#endif  // TARNWICK_SIM_SERVER_LOGIN_THROTTLE_H_
