// Counts over the simulated time of a run, for charts: the creatures alive by kind, the plugin's
// culls by how, the matings by result. The run, from 0 to `until` seconds, is cut into buckets of
// whole minutes (one minute while that keeps them at kMaxBuckets or fewer, so an eight-hour run
// keeps one value a minute), and each series holds one value a bucket, whatever the population: a
// million creatures cost a few counter updates each, and the report stays small.
//
// Buckets end where the run ends. A bucket is [start, start + step); the last one also holds the
// run's closing second `until` and is shorter when the step does not divide the run: a run of
// 900 s has 15 one-minute buckets, the last one 840..900, and a run of 150 s has 0..59, 60..119
// and 120..150.
#ifndef TARNWICK_SIM_REPORT_REPORT_SERIES_H_
#define TARNWICK_SIM_REPORT_REPORT_SERIES_H_

#include <array>
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <vector>

namespace sim::report {

// What a living creature counts as: wild (the cull team) baby or adult, or tamed (any other team).
enum class CreatureKind { kWildBaby, kWildAdult, kTamed };
CreatureKind KindOf(std::int32_t team, bool baby);

// The series a run keeps: the creatures alive by kind, the culls by how, the matings by result.
enum class Series {
  kWildBabies,
  kWildAdults,
  kTamed,
  kCullsDestroy,
  kCullsKill,
  kMatingsProceeded,
  kMatingsRefused
};
// Its name in the report, within its group: "wild_babies", "destroy", "proceeded", ...
const char* SeriesKey(Series series);

class ReportSeries {
 public:
  static constexpr std::size_t kMaxBuckets = 480;

  // The bucket length for a run of seconds 0..until: 1, 2, 5, 10, 15, 30 minutes, 1, 2, 3, 6, 12
  // hours or whole days, the shortest that needs no more than kMaxBuckets buckets.
  static std::int64_t StepFor(std::int64_t until);
  // How many buckets of `step` seconds a run of seconds 0..until has: until / step rounded up,
  // and at least one.
  static std::int64_t BucketsFor(std::int64_t until, std::int64_t step);

  ReportSeries() { Start(0); }
  // Sizes the series for seconds 0..until and empties them; call before anything is counted.
  void Start(std::int64_t until);

  // A creature begins to count as alive, stops counting (it died or was removed), or changes kind
  // while alive.
  void Added(CreatureKind kind) { ++alive_[Index(kind)]; }
  void Gone(CreatureKind kind) { --alive_[Index(kind)]; }
  void Changed(CreatureKind from, CreatureKind to) { Gone(from), Added(to); }
  // The plugin culled a living creature at second `at` (it is gone as well).
  void Culled(std::int64_t at, CreatureKind kind, bool destroyed);
  void Mated(std::int64_t at, bool proceeded);
  // Called after each simulated second: the last second of a bucket records who is alive.
  void EndOfSecond(std::int64_t at);

  // The length of a bucket in seconds.
  std::int64_t step() const { return step_; }
  // The last second of each bucket, in order; the last one's is `until`.
  std::vector<std::int64_t> BucketEnds() const;
  // One value a bucket: for the creatures alive, counted at the end of the bucket's last second;
  // for culls and matings, counted over the bucket.
  std::vector<std::int64_t> Values(Series series) const;

  // {step_seconds, bucket_ends, alive: {wild_babies, wild_adults, tamed}, culls: {destroy, kill},
  // matings: {proceeded, refused}}, each series as Values gives it.
  nlohmann::ordered_json ToJson() const;

 private:
  static std::size_t Index(CreatureKind kind) { return static_cast<std::size_t>(kind); }
  std::size_t Bucket(std::int64_t at) const;
  nlohmann::ordered_json Group(std::initializer_list<Series> series) const;

  std::int64_t until_ = 0;
  std::int64_t step_ = 60;
  std::array<std::int64_t, 3> alive_{};
  std::vector<std::array<std::int64_t, 3>> alive_at_end_;  // per bucket, by kind
  std::vector<std::int64_t> destroyed_, killed_, proceeded_, refused_;
};

}  // namespace sim::report

#endif  // TARNWICK_SIM_REPORT_REPORT_SERIES_H_
