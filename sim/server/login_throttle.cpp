/*
 * Keeps, per address, the times of its recent failures and the time its ban ends, all in one
 * table. Fail records a failure and may set a ban, Banned reads that ban, and Prune and MakeRoom
 * forget records that matter no longer. Fail does not check Banned itself, so refusing a banned
 * peer is left to the caller. Every call takes `now` from the caller, who must pass times from the
 * same steady clock.
 */
#include "sim/server/login_throttle.h"

#include <algorithm>
#include <stdexcept>

namespace sim::server {

LoginThrottle::LoginThrottle(Limits limits) : limits_(limits) {
  if (limits_.max_failures < 1) {
    throw std::invalid_argument("RCON: failed logins before a ban must be at least 1");
  }
  if (limits_.window <= Duration::zero() || limits_.ban <= Duration::zero()) {
    throw std::invalid_argument("RCON: the failure window and the ban must be longer than 0");
  }
  if (limits_.max_addresses == 0) {
    throw std::invalid_argument("RCON: the login throttle must track at least 1 address");
  }
}

bool LoginThrottle::Banned(std::uint32_t address, TimePoint now) const {
  const auto found = records_.find(address);
  return found != records_.end() && now < found->second.banned_until;
}

bool LoginThrottle::Fail(std::uint32_t address, TimePoint now) {
  auto found = records_.find(address);
  if (found == records_.end()) {
    // Room is made only when a new address arrives; a failure from a known address never evicts
    // another record.
    if (records_.size() >= limits_.max_addresses) MakeRoom(now);
    found = records_.emplace(address, Record{}).first;
  }
  Record& record = found->second;
  record.last_failure = now;
  // Failures at least a window old drop out. With a 30 s window, a failure at 0 s is gone by the
  // time of a failure at 30 s.
  std::erase_if(record.failures,
                [&](TimePoint failure) { return now - failure >= limits_.window; });
  record.failures.push_back(now);
  if (static_cast<int>(record.failures.size()) < limits_.max_failures) return false;
  // Clearing the failures keeps their count below max_failures, so counting starts over once the
  // ban ends.
  record.failures.clear();
  record.banned_until = now + limits_.ban;
  return true;
}

bool LoginThrottle::Expired(const Record& record, TimePoint now) const {
  // Both conditions must hold: a finished ban whose last failure is still within the window keeps
  // its record, so those recent failures still count.
  return now >= record.banned_until && now - record.last_failure >= limits_.window;
}

void LoginThrottle::Prune(TimePoint now) {
  std::erase_if(records_, [&](const auto& entry) { return Expired(entry.second, now); });
}

void LoginThrottle::MakeRoom(TimePoint now) {
  Prune(now);
  if (records_.size() < limits_.max_addresses) return;
  // Still full of addresses that failed lately: the one that failed longest ago goes, a banned
  // one only when every record holds a ban, so that failing from many addresses lifts no ban.
  const auto goes_first = [now](const auto& a, const auto& b) {
    const bool a_banned = now < a.second.banned_until;
    const bool b_banned = now < b.second.banned_until;
    // An unbanned record sorts first, and among equals the older last_failure sorts first, so
    // min_element picks the record to evict.
    if (a_banned != b_banned) return b_banned;
    return a.second.last_failure < b.second.last_failure;
  };
  records_.erase(std::min_element(records_.begin(), records_.end(), goes_first));
}

}  // namespace sim::server
