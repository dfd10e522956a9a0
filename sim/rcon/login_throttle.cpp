/*
 * Keys failed logins by a canonical 16-byte address and turns each source's run of failures into a
 * doubling delay. LoginSource folds IPv4 into its mapped IPv6 form and every loopback address into
 * ::1, so equal sources compare and hash equal. LoginThrottle keeps one Record per source: Delay
 * reads it, Fail grows it, and Prune clears it, or MakeRoom does when the table is full.
 */
#include "sim/rcon/login_throttle.h"

#include <algorithm>
#include <stdexcept>

#include "sim/platform/tcp.h"

namespace sim::rcon {
namespace {

constexpr LoginSource::Bytes kLoopbackBytes = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};

bool IsIpv4Mapped(const LoginSource::Bytes& bytes) {
  return std::all_of(bytes.begin(), bytes.begin() + 10, [](std::uint8_t b) { return b == 0; }) &&
         bytes[10] == 0xFF && bytes[11] == 0xFF;
}

}  // namespace

LoginSource LoginSource::Ipv4(std::uint32_t host_order) {
  Bytes bytes{};
  bytes[10] = 0xFF;
  bytes[11] = 0xFF;
  for (int i = 0; i < 4; ++i) bytes[12 + i] = static_cast<std::uint8_t>(host_order >> (24 - 8 * i));
  return Ipv6(bytes);
}

LoginSource LoginSource::Ipv6(const Bytes& bytes) {
  const bool loopback =
      bytes == kLoopbackBytes || (IsIpv4Mapped(bytes) && bytes[12] == 127);  // 127.0.0.0/8
  return LoginSource(loopback ? kLoopbackBytes : bytes);
}

bool LoginSource::loopback() const { return bytes_ == kLoopbackBytes; }

std::string LoginSource::ToString() const {
  if (loopback()) return "loopback";
  if (!IsIpv4Mapped(bytes_)) return platform::Ipv6Text(bytes_);
  std::uint32_t host_order = 0;
  for (int i = 12; i < 16; ++i) host_order = (host_order << 8) | bytes_[i];
  return platform::Ipv4Text(host_order);
}

std::size_t LoginSource::Hash::operator()(const LoginSource& source) const {
  // FNV-1a over the 16 bytes.
  std::uint64_t hash = 14695981039346656037ull;
  for (const std::uint8_t b : source.bytes()) hash = (hash ^ b) * 1099511628211ull;
  return static_cast<std::size_t>(hash);
}

LoginThrottle::LoginThrottle(Limits limits) : limits_(limits) {
  if (limits_.first_delay <= Duration::zero() || limits_.forget_after <= Duration::zero()) {
    throw std::invalid_argument(
        "RCON: the first login delay and the time to forget failures must be longer than 0");
  }
  if (limits_.delay_cap < limits_.first_delay) {
    throw std::invalid_argument(
        "RCON: the login delay cap must not be shorter than the first delay");
  }
  if (limits_.max_sources == 0) {
    throw std::invalid_argument("RCON: the login throttle must track at least 1 source");
  }
  while (DelayAfter(failures_to_cap_) < limits_.delay_cap) ++failures_to_cap_;
}

// Doubles from first_delay and stops doubling once the cap is reached, so a long run cannot
// overflow. With the defaults, 1 failure gives 250 ms, 2 give 500 ms, 3 give 1 s, 4 give 2 s and 5
// give 4 s, so failures_to_cap_ is 5.
LoginThrottle::Duration LoginThrottle::DelayAfter(int failures) const {
  if (failures <= 0) return Duration::zero();
  Duration delay = limits_.first_delay;
  for (int i = 1; i < failures && delay < limits_.delay_cap; ++i) delay *= 2;
  return std::min(delay, limits_.delay_cap);
}

bool LoginThrottle::Forgotten(const Record& record, TimePoint now) const {
  // Exactly forget_after since the last failure already counts as forgotten.
  return now - record.last_failure >= limits_.forget_after;
}

LoginThrottle::Duration LoginThrottle::Delay(const LoginSource& source, TimePoint now) const {
  const auto found = records_.find(source);
  if (found == records_.end() || Forgotten(found->second, now)) return Duration::zero();
  return DelayAfter(found->second.failures);
}

bool LoginThrottle::Fail(const LoginSource& source, TimePoint now) {
  auto found = records_.find(source);
  if (found == records_.end()) {
    if (records_.size() >= limits_.max_sources) MakeRoom(now);
    found = records_.emplace(source, Record{}).first;
  } else if (Forgotten(found->second, now)) {
    found->second.failures = 0;
  }
  Record& record = found->second;
  record.last_failure = now;
  // At the cap the count stops growing, so only the failure that reaches the cap returns true:
  // with the defaults that is the fifth failure, not the sixth.
  if (record.failures >= failures_to_cap_) return false;
  ++record.failures;
  return record.failures == failures_to_cap_;
}

void LoginThrottle::Prune(TimePoint now) {
  std::erase_if(records_, [&](const auto& entry) { return Forgotten(entry.second, now); });
}

// Called only when the table holds max_sources records, and that is at least 1. So if pruning
// leaves no room, min_element always has a record to erase.
void LoginThrottle::MakeRoom(TimePoint now) {
  Prune(now);
  if (records_.size() < limits_.max_sources) return;
  records_.erase(std::min_element(
      records_.begin(), records_.end(),
      [](const auto& a, const auto& b) { return a.second.last_failure < b.second.last_failure; }));
}

}  // namespace sim::rcon
