// The pieces of the report's page, called directly: escaping and number formats, the buckets of
// the report's series, the value axis of the charts, and the charts' own text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "sim/server/html_text.h"
#include "sim/server/report_series.h"
#include "sim/server/svg_chart.h"

namespace {

using sim::server::Chart;
using sim::server::CreatureKind;
using sim::server::EscapeHtml;
using sim::server::ReportSeries;
using sim::server::RunTime;
using sim::server::SvgChart;
using sim::server::TicksFor;
using sim::server::WithThousands;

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
        EscapeCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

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
  const auto buckets = [until](std::int64_t s) { return until / s + 1; };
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

// Six hours keep one value a minute; ten years (the longest scenario) still fit.
INSTANTIATE_TEST_SUITE_P(Untils, StepForTest,
                         ::testing::Values(0, 59, 900, 6 * 3600, 8 * 3600 - 1, 8 * 3600, 24 * 3600,
                                           40 * 24 * 3600 + 7, 10LL * 365 * 24 * 3600));

TEST(ReportSeries, SixHoursKeepOneValueAMinute) { EXPECT_EQ(ReportSeries::StepFor(21600), 60); }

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
  chart.bucket_ends = {59, 119};
  chart.series.push_back({"k'ey", "label <b>", "#123456", std::move(values)});
  return chart;
}

// Every text of a chart, its legend and its tooltips is escaped.
TEST(SvgChart, TextsAreEscaped) {
  const std::string svg = SvgChart(OneSeriesChart({0, 4}));
  EXPECT_FALSE(Contains(svg, "<b>")) << svg;
  EXPECT_FALSE(Contains(svg, "<per>")) << svg;
  EXPECT_TRUE(Contains(svg, "id=\"c&quot;x\"")) << svg;
  EXPECT_TRUE(Contains(svg, "data-series=\"k&#39;ey\"")) << svg;
  EXPECT_TRUE(Contains(svg, "label &lt;b&gt;")) << svg;
  EXPECT_TRUE(Contains(svg, "culls &amp; more")) << svg;
  EXPECT_TRUE(Contains(svg, "<title>0:01 to 0:02: label &lt;b&gt; 4</title>")) << svg;
}

// The empty text shows across a chart with nothing in it, and only there.
TEST(SvgChart, EmptyTextOnlyWhenEverythingIsZero) {
  EXPECT_TRUE(Contains(SvgChart(OneSeriesChart({0, 0})), "no &lt;cull&gt;"));
  EXPECT_FALSE(Contains(SvgChart(OneSeriesChart({0, 1})), "no &lt;cull&gt;"));
}

}  // namespace
