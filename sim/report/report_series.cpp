/*
 * Keeps the bucketed counts behind the report's charts. Start picks the step with StepFor and
 * sizes every per-bucket vector with BucketsFor, so it must run before anything is counted. Culled
 * and Mated add one to the bucket of their second, while Added, Gone and Changed move a running
 * tally of the living that EndOfSecond copies into a bucket at that bucket's last second. Values
 * and ToJson then read the vectors back, with BucketEnds giving each bucket's last second.
 */
#include "sim/report/report_series.h"

#include <algorithm>

#include "sim/game/facts.h"

namespace sim::report {

// The team decides first: any team other than the wild one counts as tamed, baby or not.
CreatureKind KindOf(std::int32_t team, bool baby) {
  if (team != ::sim::kWildTeam) return CreatureKind::kTamed;
  return baby ? CreatureKind::kWildBaby : CreatureKind::kWildAdult;
}

const char* SeriesKey(Series series) {
  switch (series) {
    case Series::kWildBabies:
      return "wild_babies";
    case Series::kWildAdults:
      return "wild_adults";
    case Series::kTamed:
      return "tamed";
    case Series::kCullsDestroy:
      return "destroy";
    case Series::kCullsKill:
      return "kill";
    case Series::kMatingsProceeded:
      return "proceeded";
    case Series::kMatingsRefused:
      return "refused";
  }
  return "";
}

// An eight-hour run (until 28800) needs 480 one-minute buckets and keeps 60 s; at 28801 it would
// need 481, so the step becomes 2 minutes and the run has 241 buckets.
std::int64_t ReportSeries::StepFor(std::int64_t until) {
  constexpr std::int64_t kMinute = 60, kHour = 3600, kDay = 86400;
  constexpr std::int64_t kSteps[] = {kMinute,      2 * kMinute,  5 * kMinute, 10 * kMinute,
                                     15 * kMinute, 30 * kMinute, kHour,       2 * kHour,
                                     3 * kHour,    6 * kHour,    12 * kHour,  kDay};
  for (const std::int64_t step : kSteps) {
    if (BucketsFor(until, step) <= static_cast<std::int64_t>(kMaxBuckets)) return step;
  }
  // Past the table the step is whole days. A 500-day run needs 500 one-day buckets, (500 + 479) /
  // 480 gives 2, and the run gets 250 two-day buckets.
  const std::int64_t days = (BucketsFor(until, kDay) + kMaxBuckets - 1) / kMaxBuckets;
  return days * kDay;
}

std::int64_t ReportSeries::BucketsFor(std::int64_t until, std::int64_t step) {
  // A negative until is clamped to 0, and until 0 still gives one bucket, so every vector sized
  // from this has at least one element.
  return std::max<std::int64_t>((std::max<std::int64_t>(until, 0) + step - 1) / step, 1);
}

void ReportSeries::Start(std::int64_t until) {
  until_ = std::max<std::int64_t>(until, 0);
  step_ = StepFor(until_);
  const auto buckets = static_cast<std::size_t>(BucketsFor(until_, step_));
  alive_ = {};
  alive_at_end_.assign(buckets, {});
  for (auto* series : {&destroyed_, &killed_, &proceeded_, &refused_}) series->assign(buckets, 0);
}

std::size_t ReportSeries::Bucket(std::int64_t at) const {
  // The run's closing second belongs to the last bucket, not to one of its own.
  const auto bucket = static_cast<std::size_t>(std::clamp<std::int64_t>(at, 0, until_) / step_);
  // When the step divides the run, the closing second would fall one past the end: for until 900
  // and step 60, 900 / 60 is 15, but the buckets are 0..14, so the min puts it in 14.
  return std::min(bucket, destroyed_.size() - 1);
}

void ReportSeries::Culled(std::int64_t at, CreatureKind kind, bool destroyed) {
  // The culled creature leaves the living tally in the same call, so callers do not also call
  // Gone.
  Gone(kind);
  ++(destroyed ? destroyed_ : killed_)[Bucket(at)];
}

void ReportSeries::Mated(std::int64_t at, bool proceeded) {
  ++(proceeded ? proceeded_ : refused_)[Bucket(at)];
}

void ReportSeries::EndOfSecond(std::int64_t at) {
  if (at < 0 || at > until_) return;
  // With step 60 the writes come at seconds 59, 119 and so on. The closing second also writes, so
  // the last bucket shows who was alive at the end: for until 900, second 899 fills bucket 14 and
  // second 900 overwrites it.
  if ((at + 1) % step_ == 0 || at == until_) alive_at_end_[Bucket(at)] = alive_;
}

std::vector<std::int64_t> ReportSeries::BucketEnds() const {
  std::vector<std::int64_t> ends;
  for (std::size_t i = 0; i < alive_at_end_.size(); ++i) {
    const bool last = i + 1 == alive_at_end_.size();
    // For step 60 and until 150 the ends are 59, 119 and 150.
    ends.push_back(last ? until_ : static_cast<std::int64_t>(i + 1) * step_ - 1);
  }
  return ends;
}

std::vector<std::int64_t> ReportSeries::Values(Series series) const {
  const auto alive = [this](CreatureKind kind) {
    std::vector<std::int64_t> values;
    // A bucket whose last second never reached EndOfSecond keeps the zeros that Start put there.
    for (const auto& counts : alive_at_end_) values.push_back(counts[Index(kind)]);
    return values;
  };
  switch (series) {
    case Series::kWildBabies:
      return alive(CreatureKind::kWildBaby);
    case Series::kWildAdults:
      return alive(CreatureKind::kWildAdult);
    case Series::kTamed:
      return alive(CreatureKind::kTamed);
    case Series::kCullsDestroy:
      return destroyed_;
    case Series::kCullsKill:
      return killed_;
    case Series::kMatingsProceeded:
      return proceeded_;
    case Series::kMatingsRefused:
      return refused_;
  }
  return {};
}

nlohmann::ordered_json ReportSeries::Group(std::initializer_list<Series> series) const {
  nlohmann::ordered_json group = nlohmann::ordered_json::object();
  // The keys follow the order of the list given.
  for (const Series s : series) group[SeriesKey(s)] = Values(s);
  return group;
}

nlohmann::ordered_json ReportSeries::ToJson() const {
  return {{"step_seconds", step_},
          {"bucket_ends", BucketEnds()},
          {"alive", Group({Series::kWildBabies, Series::kWildAdults, Series::kTamed})},
          {"culls", Group({Series::kCullsDestroy, Series::kCullsKill})},
          {"matings", Group({Series::kMatingsProceeded, Series::kMatingsRefused})}};
}

}  // namespace sim::report
