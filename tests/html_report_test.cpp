// The pieces of the report's page, called directly: escaping, path wrapping and number formats,
// the buckets of the report's series, the value axis of the charts, and the charts' own text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sim/report/html_text.h"
#include "sim/report/report_series.h"
#include "sim/report/svg_chart.h"

namespace {

using nlohmann::ordered_json;
using sim::report::Chart;
using sim::report::ChartHtml;
using sim::report::CreatureKind;
using sim::report::EscapeHtml;
using sim::report::EscapeHtmlWrappingPaths;
using sim::report::ReportSeries;
using sim::report::TicksFor;
using sim::text::Counted;
using sim::text::RunTime;
using sim::text::WithThousands;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

struct EscapeCase {
  const char* name;
  const char* text;
  const char* escaped;
};

class EscapeHtmlTest : public ::testing::TestWithParam<EscapeCase> {};

// Markup in outside text comes out as text, quotes cannot end an attribute, and a reference
// already in the text is shown as written, not decoded.
TEST_P(EscapeHtmlTest, LeavesNoMarkup) {
  EXPECT_EQ(EscapeHtml(GetParam().text), GetParam().escaped);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, EscapeHtmlTest,
    ::testing::Values(
        EscapeCase{"Element", "<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        EscapeCase{"DoubleQuote", "x\" onmouseover=\"a()", "x&quot; onmouseover=&quot;a()"},
        EscapeCase{"SingleQuote", "Blueprint'/Game/A/B.B'", "Blueprint&#39;/Game/A/B.B&#39;"},
        EscapeCase{"References", "&amp; & &#60;", "&amp;amp; &amp; &amp;#60;"},
        EscapeCase{"Utf8AndWhitespace", "Dodo \xc3\xbc\n\ttab", "Dodo \xc3\xbc\n\ttab"},
        EscapeCase{"Empty", "", ""},
        // What would act on the text around it is shown, as in the terminal.
        EscapeCase{"ControlsAndBidi",
                   "a\x1b[1m\xe2\x80\xae"
                   "b\xe2\x81\xa7",
                   "a&lt;U+001B&gt;[1m&lt;U+202E&gt;b&lt;U+2067&gt;"},
        EscapeCase{"NotUtf8", "caf\xe9", "caf\xef\xbf\xbd"}),
    [](const auto& info) { return std::string(info.param.name); });

// A text of more than kPageTextLimit characters is cut there, characters counted (not bytes),
// with how many more there were; one of exactly the limit is shown whole.
TEST(EscapeHtml, CutsLongTextAtTheLimit) {
  const std::size_t limit = sim::report::kPageTextLimit;
  EXPECT_EQ(EscapeHtml(std::string(limit, 'x')), std::string(limit, 'x'));
  EXPECT_EQ(EscapeHtml(std::string(limit + 1, 'x')),
            std::string(limit, 'x') + "\u2026 (1 more character)");
  std::string accented;
  for (std::size_t i = 0; i < limit + 1234; ++i) accented += "\xc3\xa9";
  EXPECT_EQ(EscapeHtml(accented), accented.substr(0, 2 * limit) + "\u2026 (1,234 more characters)");
  EXPECT_EQ(EscapeHtmlWrappingPaths("/" + std::string(limit, 'a')),
            "/<wbr>" + std::string(limit - 1, 'a') + "\u2026 (1 more character)");
}

struct WrapCase {
  const char* name;
  const char* text;
  const char* html;
};

class WrapPathsTest : public ::testing::TestWithParam<WrapCase> {};

// A path may wrap after each / and . inside it and nowhere else (never inside a name such as
// Dodo_Character_BP); markup is escaped as everywhere.
TEST_P(WrapPathsTest, BreaksOnlyAfterSeparators) {
  EXPECT_EQ(EscapeHtmlWrappingPaths(GetParam().text), GetParam().html);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WrapPathsTest,
    ::testing::Values(
        WrapCase{"Blueprint",
                 "Blueprint'/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP'",
                 "Blueprint&#39;/<wbr>Game/<wbr>PrimalEarth/<wbr>Dinos/<wbr>Dodo/<wbr>"
                 "Dodo_Character_BP.<wbr>Dodo_Character_BP&#39;"},
        WrapCase{"SentenceEndsAndTrailingSeparator", "Fix it. See /srv/ark/",
                 "Fix it. See /<wbr>srv/<wbr>ark/"},
        WrapCase{"MarkupAroundAPath", "<b>/a.b</b>", "&lt;b&gt;/<wbr>a.<wbr>b&lt;/<wbr>b&gt;"},
        WrapCase{"NoSeparator", "Dodo_Character_BP_C", "Dodo_Character_BP_C"}),
    [](const auto& info) { return std::string(info.param.name); });

struct CountCase {
  std::int64_t count;
  const char* noun;
  const char* plural;  // null: noun + "s"
  const char* text;
};

class CountedTest : public ::testing::TestWithParam<CountCase> {};

// Counts read as an admin writes them: one is singular, everything else plural, and every number
// with thousands separators, as the summary, the timeline and the page all print them.
TEST_P(CountedTest, SingularPluralAndThousands) {
  const CountCase& c = GetParam();
  EXPECT_EQ(Counted(c.count, c.noun, c.plural), c.text);
}

INSTANTIATE_TEST_SUITE_P(Counts, CountedTest,
                         ::testing::Values(CountCase{1, "line", nullptr, "1 line"},
                                           CountCase{0, "line", nullptr, "0 lines"},
                                           CountCase{2, "creature", nullptr, "2 creatures"},
                                           CountCase{1, "baby", "babies", "1 baby"},
                                           CountCase{3, "baby", "babies", "3 babies"},
                                           CountCase{1000, "tick", nullptr, "1,000 ticks"},
                                           CountCase{100000, "creature", nullptr,
                                                     "100,000 creatures"},
                                           CountCase{1, "live block", nullptr, "1 live block"}));

TEST(HtmlText, ThousandsAndRunTimes) {
  EXPECT_EQ(WithThousands(0), "0");
  EXPECT_EQ(WithThousands(999), "999");
  EXPECT_EQ(WithThousands(1000), "1,000");
  EXPECT_EQ(WithThousands(1234567), "1,234,567");
  EXPECT_EQ(WithThousands(-1234), "-1,234");
  EXPECT_EQ(WithThousands(std::numeric_limits<std::int64_t>::min()), "-9,223,372,036,854,775,808");
  EXPECT_EQ(RunTime(0), "0:00");
  EXPECT_EQ(RunTime(3660), "1:01");
  EXPECT_EQ(RunTime(3661, true), "1:01:01");
  EXPECT_EQ(RunTime(30 * 3600 + 59), "30:00");
}

class StepForTest : public ::testing::TestWithParam<std::int64_t> {};

// The bucket length of a run is one of the listed lengths or whole days, keeps the buckets at or
// under the limit, and is the shortest that does.
TEST_P(StepForTest, ShortestStepWithinTheLimit) {
  const std::int64_t until = GetParam();
  const std::int64_t step = ReportSeries::StepFor(until);
  const auto buckets = [until](std::int64_t s) {
    return std::max<std::int64_t>((until + s - 1) / s, 1);
  };
  const std::int64_t limit = static_cast<std::int64_t>(ReportSeries::kMaxBuckets);
  EXPECT_LE(buckets(step), limit) << step;
  const std::int64_t listed[] = {60,   120,  300,   600,   900,   1800,
                                 3600, 7200, 10800, 21600, 43200, 86400};
  std::int64_t shorter = 0;
  for (const std::int64_t s : listed) {
    if (s < step) shorter = s;
  }
  if (step > 86400) {
    EXPECT_EQ(step % 86400, 0) << step;
    shorter = step - 86400;
  } else {
    EXPECT_NE(std::find(std::begin(listed), std::end(listed), step), std::end(listed)) << step;
  }
  if (shorter > 0) {
    EXPECT_GT(buckets(shorter), limit) << "step " << shorter << " would do";
  }
}

// Eight hours keep one value a minute; ten years (the longest scenario) still fit.
INSTANTIATE_TEST_SUITE_P(Untils, StepForTest,
                         ::testing::Values(0, 59, 900, 6 * 3600, 8 * 3600, 8 * 3600 + 1, 24 * 3600,
                                           40 * 24 * 3600 + 7, 10LL * 365 * 24 * 3600));

TEST(ReportSeries, EightHoursKeepOneValueAMinute) {
  EXPECT_EQ(ReportSeries::StepFor(8 * 3600), 60);
  EXPECT_EQ(ReportSeries::StepFor(8 * 3600 + 1), 120);
}

struct EdgeCase {
  const char* name;
  std::int64_t until;
  std::size_t buckets;
  std::int64_t second_last_end;  // -1: a single bucket
};

class BucketEdgesTest : public ::testing::TestWithParam<EdgeCase> {};

// The buckets end where the run ends: the closing second joins the last bucket instead of making
// a one-second bucket of its own (a run of 900 s has 15 minutes, not 16), a run that is not whole
// minutes ends in a shorter bucket, and what happens in the closing second (a cull, the creatures
// alive) counts in the last bucket.
TEST_P(BucketEdgesTest, LastBucketEndsAtTheRunsEnd) {
  const EdgeCase& c = GetParam();
  ReportSeries series;
  series.Start(c.until);
  series.Added(CreatureKind::kWildBaby);
  series.Added(CreatureKind::kWildBaby);
  for (std::int64_t at = 0; at <= c.until; ++at) {
    if (at == c.until) series.Culled(at, CreatureKind::kWildBaby, true);
    series.EndOfSecond(at);
  }
  const ordered_json j = series.ToJson();
  const ordered_json& ends = j["bucket_ends"];
  ASSERT_EQ(ends.size(), c.buckets) << ends;
  EXPECT_EQ(ends.back(), c.until);
  if (c.second_last_end >= 0) {
    EXPECT_EQ(ends[c.buckets - 2], c.second_last_end) << ends;
  }
  EXPECT_EQ(j["culls"]["destroy"].back(), 1) << j["culls"]["destroy"];
  EXPECT_EQ(j["alive"]["wild_babies"].back(), 1);
  if (c.buckets > 1) {
    EXPECT_EQ(j["alive"]["wild_babies"][c.buckets - 2], 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, BucketEdgesTest,
                         ::testing::Values(EdgeCase{"FifteenMinutes", 900, 15, 839},
                                           EdgeCase{"TwoAndAHalfMinutes", 150, 3, 119},
                                           EdgeCase{"OneMinute", 60, 1, -1},
                                           EdgeCase{"OneMinuteAndASecond", 61, 2, 59},
                                           EdgeCase{"ASecond", 1, 1, -1},
                                           EdgeCase{"NoTime", 0, 1, -1},
                                           EdgeCase{"EightHours", 8 * 3600, 480, 8 * 3600 - 61}),
                         [](const auto& info) { return std::string(info.param.name); });

// Buckets of a short run: the living are counted at the last second of each bucket (the run's
// last second closes the last, shorter bucket); culls and matings land in the bucket of their
// second; a creature that changes kind moves between the series.
TEST(ReportSeries, CountsPerBucket) {
  ReportSeries series;
  series.Start(150);
  series.Added(CreatureKind::kWildBaby);
  series.Added(CreatureKind::kWildBaby);
  series.Added(CreatureKind::kTamed);
  for (std::int64_t at = 0; at <= 150; ++at) {
    if (at == 59) series.Culled(59, CreatureKind::kWildBaby, true);
    if (at == 60) series.Changed(CreatureKind::kTamed, CreatureKind::kWildAdult);
    if (at == 119) series.Mated(119, false);
    if (at == 150) {
      series.Culled(150, CreatureKind::kWildBaby, false);
      series.Mated(150, true);
    }
    series.EndOfSecond(at);
  }
  const nlohmann::ordered_json j = series.ToJson();
  EXPECT_EQ(j["step_seconds"], 60);
  EXPECT_EQ(j["bucket_ends"], nlohmann::ordered_json({59, 119, 150}));
  EXPECT_EQ(j["alive"]["wild_babies"], nlohmann::ordered_json({1, 1, 0}));
  EXPECT_EQ(j["alive"]["wild_adults"], nlohmann::ordered_json({0, 1, 1}));
  EXPECT_EQ(j["alive"]["tamed"], nlohmann::ordered_json({1, 0, 0}));
  EXPECT_EQ(j["culls"]["destroy"], nlohmann::ordered_json({1, 0, 0}));
  EXPECT_EQ(j["culls"]["kill"], nlohmann::ordered_json({0, 0, 1}));
  EXPECT_EQ(j["matings"]["proceeded"], nlohmann::ordered_json({0, 0, 1}));
  EXPECT_EQ(j["matings"]["refused"], nlohmann::ordered_json({0, 1, 0}));
}

class TicksForTest : public ::testing::TestWithParam<std::int64_t> {};

// The value axis reaches the largest value within one step, in steps of 1, 2 or 5 times a power
// of ten, five or fewer of them.
TEST_P(TicksForTest, NiceStepsCoverTheMaximum) {
  const std::int64_t max = GetParam();
  const auto ticks = TicksFor(max);
  const std::int64_t reach = std::max<std::int64_t>(max, 1);  // an empty chart has one step
  EXPECT_GE(ticks.top, reach);
  EXPECT_LT(ticks.top - reach, ticks.step);
  EXPECT_EQ(ticks.top % ticks.step, 0);
  EXPECT_LE(ticks.top / ticks.step, 5);
  std::int64_t mantissa = ticks.step;
  while (mantissa % 10 == 0) mantissa /= 10;
  EXPECT_TRUE(mantissa == 1 || mantissa == 2 || mantissa == 5) << ticks.step;
}

INSTANTIATE_TEST_SUITE_P(Maxima, TicksForTest,
                         ::testing::Values(0, 1, 3, 7, 10, 11, 3000, 3001, 999'999, 1'000'000,
                                           166'222));

TEST(TicksFor, ExamplesAnAdminSees) {
  EXPECT_EQ(TicksFor(0).top, 1);
  EXPECT_EQ(TicksFor(3).step, 1);
  EXPECT_EQ(TicksFor(3001).top, 4000);
  EXPECT_EQ(TicksFor(166'222).step, 50'000);
}

Chart OneSeriesChart(std::vector<std::int64_t> values) {
  Chart chart;
  chart.kind = Chart::Kind::kStackedBars;
  chart.id = "c\"x";
  chart.title = "Culls <per> minute";
  chart.value_unit = "culls & more";
  chart.empty_text = "no <cull>";
  chart.bucket_ends = {59, 120};
  chart.series.push_back({"k'ey", "label <b>", "#123456", std::move(values)});
  return chart;
}

// Every text of a chart, its legend and its tooltips is escaped.
TEST(ChartHtml, TextsAreEscaped) {
  const std::string html = ChartHtml(OneSeriesChart({0, 4}));
  EXPECT_FALSE(Contains(html, "<b>")) << html;
  EXPECT_FALSE(Contains(html, "<per>")) << html;
  EXPECT_TRUE(Contains(html, "id=\"c&quot;x\"")) << html;
  EXPECT_TRUE(Contains(html, "data-series=\"k&#39;ey\"")) << html;
  EXPECT_TRUE(Contains(html, "label &lt;b&gt; (4 in all)")) << html;
  EXPECT_TRUE(Contains(html, "culls &amp; more")) << html;
  EXPECT_TRUE(Contains(html, "<title>0:01 to 0:02: label &lt;b&gt; 4</title>")) << html;
}

// The empty text shows across a chart with nothing in it, and only there.
TEST(ChartHtml, EmptyTextOnlyWhenEverythingIsZero) {
  EXPECT_TRUE(Contains(ChartHtml(OneSeriesChart({0, 0})), "no &lt;cull&gt;"));
  EXPECT_FALSE(Contains(ChartHtml(OneSeriesChart({0, 1})), "no &lt;cull&gt;"));
}

// The chart of a 900 s run ends at 15 minutes: 15 tooltip areas, the last one from 0:14 to 0:15
// and reaching the plot's right edge, and no tick past the run's end. Each tooltip gives the
// bucket's span and its values, never the legend's totals.
TEST(ChartHtml, TimeAxisAndTooltipsEndAtTheRunsEnd) {
  Chart chart;
  chart.kind = Chart::Kind::kLines;
  chart.id = "alive";
  for (std::int64_t end = 59; end < 900; end += 60) chart.bucket_ends.push_back(end);
  chart.bucket_ends.back() = 900;
  std::vector<std::int64_t> babies(15, 2);
  babies.back() = 1;
  chart.series.push_back({"wild_babies", "wild babies", "#D55E00", babies});
  chart.series.push_back({"tamed", "tamed", "#0072B2", std::vector<std::int64_t>(15, 3000)});
  const std::string html = ChartHtml(chart);

  std::size_t areas = 0;
  for (auto at = html.find("<rect "); at != std::string::npos; at = html.find("<rect ", at + 1)) {
    ++areas;
  }
  EXPECT_EQ(areas, 15u);
  EXPECT_TRUE(Contains(html,
                       "<rect x=\"933.3\" y=\"0\" width=\"66.7\" height=\"200\">"
                       "<title>0:14 to 0:15, at its end: wild babies 1, tamed 3,000</title>"))
      << html;
  EXPECT_TRUE(
      Contains(html, "<title>0:00 to 0:01, at its end: wild babies 2, tamed 3,000</title>"));
  EXPECT_FALSE(Contains(html, "at the end)</title>")) << html;
  EXPECT_TRUE(Contains(html, "wild babies (1 at the end)")) << html;
  EXPECT_TRUE(Contains(html, "tamed (3,000 at the end)")) << html;
  // Ticks every two minutes up to 14; the polyline's last point at the right edge.
  EXPECT_TRUE(Contains(html, "<span style=\"left:93.3%\">14</span>")) << html;
  EXPECT_FALSE(Contains(html, ">16</span>")) << html;
  EXPECT_TRUE(Contains(html, " 1000,0\"/>")) << html;
}

}  // namespace
