/*
 * Sets TZ and reloads the C library's zone. The previous value is restored, or unset, on
 * destruction.
 */
#include "tests/support/time_zone.h"

#include <cstdlib>
#include <ctime>

namespace tw_test {

namespace {

void SetTimeZone(const char* zone) {
#if defined(_WIN32)
  _putenv_s("TZ", zone ? zone : "");
  _tzset();
#else
  if (zone) {
    setenv("TZ", zone, 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
#endif
}

}  // namespace

ScopedTimeZone::ScopedTimeZone(const char* zone) {
  // The value is copied because setenv may invalidate getenv's pointer.
  if (const char* old = std::getenv("TZ")) old_ = old;
  SetTimeZone(zone);
}

ScopedTimeZone::~ScopedTimeZone() { SetTimeZone(old_ ? old_->c_str() : nullptr); }

}  // namespace tw_test
