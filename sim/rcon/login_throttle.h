// Failed RCON logins slow their source down; they never lock it out. After a failed login, each
// further login from the same source is answered only after a wait: `first_delay` after one
// failure, twice as long with each further one, up to `delay_cap`. The wait is the source's, the
// same for a right and a wrong password, so its length tells a guesser nothing, and the right
// password is always answered within the cap. A source with no failed login for `forget_after` is
// forgotten: its logins are answered at once again. A right password does not clear the record, so
// an admin's script that logs in often does not speed a guesser up.
//
// A source is one peer address, except that the whole of loopback is one source (LoginSource):
// any local process can bind any of 127.0.0.0/8, so per-address counting there would let a local
// guesser multiply its rate by rotating addresses.
//
// Memory is bounded: the table keeps at most `max_sources` records, and a source that fails past
// that takes the place of the one whose last failure is oldest.
//
// Not thread-safe; time comes from the caller, so tests move it as they like.
#ifndef TARNWICK_SIM_RCON_LOGIN_THROTTLE_H_
#define TARNWICK_SIM_RCON_LOGIN_THROTTLE_H_

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace sim::rcon {

// Where a login comes from, as the throttle counts it. Kept in IPv6 form: an IPv4 address as its
// IPv4-mapped form (::ffff:a.b.c.d), so the two spellings of one address are one source; and every
// loopback address (127.0.0.0/8, ::1, ::ffff:127.0.0.0/104) as ::1.
class LoginSource {
 public:
  using Bytes = std::array<std::uint8_t, 16>;

  // `host_order`: an IPv4 address in host byte order.
  static LoginSource Ipv4(std::uint32_t host_order);
  // `bytes`: an IPv6 address in network byte order.
  static LoginSource Ipv6(const Bytes& bytes);

  bool loopback() const;
  // "loopback", an IPv4 address ("192.0.2.7") or an IPv6 one ("2001:db8::1").
  std::string ToString() const;

  const Bytes& bytes() const { return bytes_; }
  friend bool operator==(const LoginSource&, const LoginSource&) = default;

  struct Hash {
    std::size_t operator()(const LoginSource& source) const;
  };

 private:
  explicit LoginSource(const Bytes& bytes) : bytes_(bytes) {}
  Bytes bytes_{};
};

class LoginThrottle {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  using Duration = std::chrono::steady_clock::duration;

  struct Limits {
    Duration first_delay = std::chrono::milliseconds(250);
    Duration delay_cap = std::chrono::seconds(4);
    Duration forget_after = std::chrono::seconds(60);
    std::size_t max_sources = 4096;
  };

  // Throws std::invalid_argument when first_delay or forget_after is not positive, delay_cap is
  // shorter than first_delay, or max_sources is 0.
  explicit LoginThrottle(Limits limits);

  // How long a login from `source` that arrives at `now` waits for its answer: zero for a source
  // with no failed login on record, else its delay. Whatever the password.
  Duration Delay(const LoginSource& source, TimePoint now) const;

  // Counts one failed login of `source` at `now`. True when this failure brought the source's
  // delay to the cap (once per run of failures, for the log).
  bool Fail(const LoginSource& source, TimePoint now);

  // Forgets records with nothing left in force at `now`.
  void Prune(TimePoint now);

  const Limits& limits() const { return limits_; }
  std::size_t tracked() const { return records_.size(); }

 private:
  struct Record {
    int failures = 0;  // in a row, stops growing once the delay is at the cap
    TimePoint last_failure{};
  };

  Duration DelayAfter(int failures) const;
  bool Forgotten(const Record& record, TimePoint now) const;
  void MakeRoom(TimePoint now);

  Limits limits_;
  int failures_to_cap_ = 1;  // failures in a row that bring the delay to the cap
  std::unordered_map<LoginSource, Record, LoginSource::Hash> records_;
};

}  // namespace sim::rcon

#endif  // TARNWICK_SIM_RCON_LOGIN_THROTTLE_H_
