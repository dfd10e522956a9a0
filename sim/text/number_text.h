// Numbers for people, written the same in the summary, the timeline and the page: counts with
// thousands separators and the noun in singular or plural, and seconds of a run as a clock time.
#ifndef TARNWICK_SIM_TEXT_NUMBER_TEXT_H_
#define TARNWICK_SIM_TEXT_NUMBER_TEXT_H_

#include <cstdint>
#include <string>

namespace sim::text {

// 1234567 -> "1,234,567".
std::string WithThousands(std::int64_t value);

// A count and its noun: (1, "creature") -> "1 creature", (100000, "creature") ->
// "100,000 creatures", (2, "baby", "babies") -> "2 babies". Without `plural` the plural is the
// noun with an "s".
std::string Counted(std::int64_t count, const std::string& noun, const char* plural = nullptr);

// A second of the simulated run as hours and minutes, "h:mm" (3660 -> "1:01"), or as
// "h:mm:ss" when `with_seconds` (3661 -> "1:01:01").
std::string RunTime(std::int64_t seconds, bool with_seconds = false);

}  // namespace sim::text

#endif  // TARNWICK_SIM_TEXT_NUMBER_TEXT_H_
