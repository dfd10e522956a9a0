// The process's time zone (TZ), set for one test.
#ifndef TARNWICK_TESTS_SUPPORT_TIME_ZONE_H_
#define TARNWICK_TESTS_SUPPORT_TIME_ZONE_H_

#include <optional>
#include <string>

namespace tw_test {

// Sets the time zone of the process (a TZ value; null: none, the system's), and puts the
// previous one back when it goes.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone);
  ~ScopedTimeZone();
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> old_;
};

}  // namespace tw_test

#endif  // TARNWICK_TESTS_SUPPORT_TIME_ZONE_H_
