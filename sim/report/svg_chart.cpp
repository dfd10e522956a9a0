/*
 * Turns a Chart into one HTML string that needs only the page's own markup and style. A Plot built
 * from the chart first finds the time span and the largest value, and picks the value-axis ticks
 * from it. Html() then appends, in order, the legend, the value axis, the SVG grid, the lines or
 * stacked bars, the hover areas and the time axis to one buffer. X and Y map seconds and values
 * into the kPlotWidth x kPlotHeight viewBox. Px writes every coordinate with one decimal, and
 * ChartStyle supplies the CSS for the class names written here.
 */
#include "sim/report/svg_chart.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

#include "sim/report/html_text.h"

namespace sim::report {

namespace {

// Line charts get a round marker at each value only up to this many buckets; with more buckets
// only the polyline is drawn.
constexpr std::size_t kMarkersUpTo = 60;

// The plot's shapes keep their stroke width and their markers stay round however far the plot is
// stretched.
constexpr const char* kFixedStroke = " vector-effect=\"non-scaling-stroke\"";

// The value axis and the SVG are both 200px high, the same as kPlotHeight, so the HTML labels
// placed at Y(v) pixels line up with the SVG grid lines.
constexpr const char* kChartStyle = R"(
.chart { font-size: 13px; color: #333; margin: 6px 0; }
.chart .legend { list-style: none; margin: 0 0 8px; padding: 0; display: flex; flex-wrap: wrap;
                 gap: 2px 20px; color: #222; }
.chart .legend li { white-space: nowrap; }
.chart .swatch { display: inline-block; width: 12px; height: 12px; margin-right: 5px;
                 vertical-align: -1px; }
.chart .frame { display: grid; grid-template-columns: auto auto minmax(0, 1fr);
                padding-right: 18px; }
.chart .value-title { writing-mode: vertical-rl; transform: rotate(180deg); text-align: center;
                      margin-right: 4px; }
.chart .value-axis { position: relative; height: 200px; font-variant-numeric: tabular-nums; }
.chart .value-axis span { position: absolute; right: 6px; transform: translateY(-50%);
                          line-height: 1; }
.chart .plot { position: relative; }
.chart .plot svg { display: block; width: 100%; height: 200px; overflow: visible; }
.chart .empty { position: absolute; top: 0; left: 0; right: 0; height: 200px; margin: 0;
                display: flex; align-items: center; justify-content: center; color: #666;
                pointer-events: none; }
.chart .time-axis { grid-column: 3; position: relative; height: 22px; }
.chart .time-axis span { position: absolute; top: 7px; transform: translateX(-50%); line-height: 1;
                         white-space: nowrap; }
.chart .time-axis span::before { content: ""; position: absolute; left: 50%; top: -7px;
                                 height: 5px; border-left: 1px solid #444; }
.chart .axis-title { grid-column: 3; text-align: center; }
.chart .value-title.axis-title { grid-column: 1; }
)";

// A coordinate with one decimal, written the same on every platform and in every locale.
std::string Px(double value) {
  // Rounding to tenths first keeps the integer and tenth parts consistent: 3.96 becomes 40 tenths
  // and is written "4", not "3.10".
  const long long tenths = std::llround(value * 10);
  const long long whole = tenths / 10, tenth = tenths % 10;
  // The minus usually comes from `whole`, but -0.3 has a whole of 0, so the sign is written
  // separately only in that case.
  const char* sign = tenths < 0 && whole == 0 ? "-" : "";
  if (tenth == 0) return fmt::format("{}{}", sign, whole);
  // For negative values the remainder is negative (-13 tenths gives -1 and -3), so its absolute
  // value is printed: "-1.3".
  return fmt::format("{}{}.{}", sign, whole, tenth < 0 ? -tenth : tenth);
}

// Buckets past the end of a series' values count as 0, so bars skip them and a line drops to the
// bottom.
std::int64_t ValueAt(const ChartSeries& series, std::size_t i) {
  return i < series.values.size() ? series.values[i] : 0;
}

// Used for the stacked-bar legend, where each series shows its total over all buckets.
std::int64_t Sum(const std::vector<std::int64_t>& values) {
  std::int64_t sum = 0;
  for (const std::int64_t v : values) sum += v;
  return sum;
}

// Seconds between time-axis ticks: whole minutes, hours or days, ten ticks at most.
std::int64_t TimeTickStep(std::int64_t span) {
  // Takes the first step that gives at most ten intervals. For a 3600 s span, 60, 120 and 300 give
  // too many intervals, and 600 gives 6.
  constexpr std::int64_t kSteps[] = {60,   120,  300,   600,   900,   1800,
                                     3600, 7200, 10800, 21600, 43200, 86400};
  for (const std::int64_t step : kSteps) {
    if (span / step <= 10) return step;
  }
  // Past ten days, a tenth of the span is rounded up to whole days: 2,000,000 s gives 200,000,
  // which rounds up to 259,200 (three days).
  return (span / 10 + 86399) / 86400 * 86400;
}

// A moment of the run for a tooltip: "0:05", or "0:02:30" when it is not a whole minute.
std::string Moment(std::int64_t second) { return text::RunTime(second, second % 60 != 0); }

// Holds a reference to the chart, so it must not outlive it. Html() moves its buffer out, so each
// Plot renders once.
class Plot {
 public:
  explicit Plot(const Chart& chart) : chart_(chart), buckets_(chart.bucket_ends.size()) {
    // The span is at least 1 second, so X never divides by zero, even with no buckets.
    span_ = std::max<std::int64_t>(buckets_ ? chart.bucket_ends.back() : 0, 1);
    for (std::size_t i = 0; i < buckets_; ++i) {
      std::int64_t sum = 0;
      for (const ChartSeries& s : chart.series) {
        const std::int64_t v = ValueAt(s, i);
        max_ = std::max(max_, v);
        sum += v;
      }
      // Stacked bars reach the sum of a bucket's values, so the scale must fit that sum, not just
      // the largest single value.
      if (chart.kind == Chart::Kind::kStackedBars) max_ = std::max(max_, sum);
    }
    // TicksFor(0) gives a top of 1, so Y never divides by zero when no value is above 0.
    ticks_ = TicksFor(max_);
  }

  std::string Html() {
    Put("<div class=\"chart\" id=\"{}\">\n", EscapeHtml(chart_.id));
    Legend();
    Put("<div class=\"frame\">\n<div class=\"value-title axis-title\">{}</div>\n",
        EscapeHtml(chart_.value_unit));
    ValueAxis();
    Put("<div class=\"plot\">\n<svg viewBox=\"0 0 {} {}\" preserveAspectRatio=\"none\" "
        "role=\"img\" aria-label=\"{}\">\n",
        kPlotWidth, kPlotHeight, EscapeHtml(chart_.title));
    Grid();
    if (chart_.kind == Chart::Kind::kLines) {
      Lines();
    } else {
      Bars();
    }
    HoverAreas();
    out_ += "</svg>\n";
    // max_ stays 0 when no value is above 0, and only then is the empty text laid over the plot.
    if (max_ == 0 && !chart_.empty_text.empty()) {
      Put("<p class=\"empty\">{}</p>\n", EscapeHtml(chart_.empty_text));
    }
    out_ += "</div>\n";
    TimeAxis();
    out_ += "</div>\n</div>\n";
    return std::move(out_);
  }

 private:
  // Formats straight onto out_, with the format string checked at compile time.
  template <typename... Args>
  void Put(fmt::format_string<Args...> format, Args&&... args) {
    fmt::format_to(std::back_inserter(out_), format, std::forward<Args>(args)...);
  }

  // Seconds map linearly onto the width: with a 3600 s span, second 900 falls at x 250.
  double X(std::int64_t second) const {
    return static_cast<double>(second) / static_cast<double>(span_) * kPlotWidth;
  }
  // SVG's y grows downward, so values are flipped. With a top of 50, a value of 25 sits at y 100
  // and 0 sits on the bottom edge.
  double Y(std::int64_t value) const {
    return kPlotHeight - static_cast<double>(value) / static_cast<double>(ticks_.top) * kPlotHeight;
  }
  // Bucket i covers the seconds from its start to its last second; on the time axis it ends where
  // the next one starts, the last one at the run's end.
  std::int64_t BucketStart(std::size_t i) const {
    // With bucket_ends {59, 119, 150}, the buckets start at 0, 60 and 120.
    return i == 0 ? 0 : chart_.bucket_ends[i - 1] + 1;
  }
  std::int64_t BucketEnd(std::size_t i) const {
    // Inner buckets end where the next one starts. The last one ends at span_, which is its own
    // last second, so the plot reaches its right edge exactly.
    return i + 1 == buckets_ ? span_ : chart_.bucket_ends[i] + 1;
  }

  void Legend() {
    const bool lines = chart_.kind == Chart::Kind::kLines;
    out_ += "<ul class=\"legend\">\n";
    for (const ChartSeries& s : chart_.series) {
      // Lines show the final value and bars show the total, matching the " at the end" and " in
      // all" suffixes.
      const std::int64_t shown = lines ? (s.values.empty() ? 0 : s.values.back()) : Sum(s.values);
      Put("<li data-series=\"{}\"><span class=\"swatch\" style=\"background:{}\"></span>{} ({}{})"
          "</li>\n",
          EscapeHtml(s.key), EscapeHtml(s.colour), EscapeHtml(s.label), text::WithThousands(shown),
          lines ? " at the end" : " in all");
    }
    out_ += "</ul>\n";
  }

  void ValueAxis() {
    // The widest tick label, in characters, sets the axis width in ch units. Because top is a
    // multiple of step, the loops below end exactly at top.
    std::size_t widest = 1;
    for (std::int64_t v = 0; v <= ticks_.top; v += ticks_.step) {
      widest = std::max(widest, text::WithThousands(v).size());
    }
    Put("<div class=\"value-axis\" style=\"width:calc({}ch + 10px)\">", widest);
    for (std::int64_t v = 0; v <= ticks_.top; v += ticks_.step) {
      Put("<span style=\"top:{}px\">{}</span>", Px(Y(v)), text::WithThousands(v));
    }
    out_ += "</div>\n";
  }

  void Grid() {
    // The left border of the plot. The loop below draws the zero line dark and the other ticks
    // light.
    Put("<line x1=\"0\" x2=\"0\" y1=\"0\" y2=\"{}\" stroke=\"#444\"{}/>\n", kPlotHeight,
        kFixedStroke);
    for (std::int64_t v = 0; v <= ticks_.top; v += ticks_.step) {
      const std::string y = Px(Y(v));
      Put("<line class=\"grid\" data-value=\"{}\" x1=\"0\" x2=\"{}\" y1=\"{}\" y2=\"{}\" "
          "stroke=\"{}\"{}/>\n",
          v, kPlotWidth, y, y, v == 0 ? "#444" : "#ddd", kFixedStroke);
    }
  }

  void TimeAxis() {
    // Up to two hours the labels are plain minutes; above that they use the run-time format, with
    // ticks from TimeTickStep.
    const bool minutes = span_ <= 7200;
    const std::int64_t step = TimeTickStep(span_);
    out_ += "<div class=\"time-axis\">";
    for (std::int64_t t = 0; t <= span_; t += step) {
      // The label position is the tick's x as a percentage of the plot's width, so it follows the
      // stretched SVG.
      Put("<span style=\"left:{}%\">{}</span>", Px(X(t) * 100 / kPlotWidth),
          minutes ? std::to_string(t / 60) : text::RunTime(t));
    }
    Put("</div>\n<div class=\"axis-title\">simulated time ({})</div>\n",
        minutes ? "minutes" : "hours:minutes");
  }

  // "x,y" of each bucket's value at the bucket's end.
  std::vector<std::string> Points(const ChartSeries& s) const {
    std::vector<std::string> points;
    for (std::size_t i = 0; i < buckets_; ++i) {
      // Each value is placed at its bucket's right edge.
      points.push_back(fmt::format("{},{}", Px(X(BucketEnd(i))), Px(Y(ValueAt(s, i)))));
    }
    return points;
  }

  void Lines() {
    for (const ChartSeries& s : chart_.series) {
      const std::string colour = EscapeHtml(s.colour);
      const std::vector<std::string> points = Points(s);
      Put("<g class=\"series\" data-series=\"{}\"><polyline fill=\"none\" stroke=\"{}\" "
          "stroke-width=\"2\" stroke-linejoin=\"round\"{} points=\"{}\"/>",
          EscapeHtml(s.key), colour, kFixedStroke, fmt::join(points, " "));
      // With two points this writes "M0,200h0M100,150h0". Each zero-length subpath gets a round
      // cap of width 6, which draws a dot.
      if (buckets_ <= kMarkersUpTo) {
        // A dot at each value: a round cap on a stroke of no length.
        Put("<path class=\"markers\" fill=\"none\" stroke=\"{}\" stroke-width=\"6\" "
            "stroke-linecap=\"round\"{} d=\"{}\"/>",
            colour, kFixedStroke,
            points.empty() ? "" : fmt::format("M{}h0", fmt::join(points, "h0M")));
      }
      out_ += "</g>\n";
    }
  }

  void Bars() {
    // The running height of each bucket. Each series is drawn on top of the earlier ones, so the
    // first series sits at the bottom.
    std::vector<std::int64_t> base(buckets_, 0);
    for (const ChartSeries& s : chart_.series) {
      Put("<path class=\"series\" data-series=\"{}\" fill=\"{}\" d=\"", EscapeHtml(s.key),
          EscapeHtml(s.colour));
      for (std::size_t i = 0; i < buckets_; ++i) {
        const std::int64_t v = ValueAt(s, i);
        // Values of 0 or below draw no rectangle and do not raise the stack.
        if (v <= 0) continue;
        const double left = X(BucketStart(i)), right = X(BucketEnd(i));
        // Bars at least 6 units wide lose 15% of their width, split across both sides: 0 to 100
        // becomes 7.5 to 92.5.
        const double gap = right - left >= 6 ? (right - left) * 0.15 : 0;
        // One rectangle subpath per bucket, from the current stack height up by v, all within the
        // series' single path.
        Put("M{},{}V{}H{}V{}Z", Px(left + gap / 2), Px(Y(base[i])), Px(Y(base[i] + v)),
            Px(right - gap / 2), Px(Y(base[i])));
        base[i] += v;
      }
      out_ += "\"/>\n";
    }
  }

  // Over each bucket, a transparent area whose tooltip gives the bucket's span and its values.
  void HoverAreas() {
    out_ += "<g class=\"hover\" fill=\"transparent\">\n";
    for (std::size_t i = 0; i < buckets_; ++i) {
      std::vector<std::string> values;
      for (const ChartSeries& s : chart_.series) {
        values.push_back(fmt::format("{} {}", s.label, text::WithThousands(ValueAt(s, i))));
      }
      // Labels go in unescaped here; the whole tooltip text is escaped once when it is written
      // below.
      const std::string text =
          fmt::format("{} to {}{}{}{}", Moment(BucketStart(i)), Moment(BucketEnd(i)),
                      chart_.kind == Chart::Kind::kLines ? ", at its end" : "",
                      values.empty() ? "" : ": ", fmt::join(values, ", "));
      // Each rectangle spans the full height of its bucket, so hovering anywhere over the bucket
      // shows the tooltip.
      Put("<rect x=\"{}\" y=\"0\" width=\"{}\" height=\"{}\"><title>{}</title></rect>\n",
          Px(X(BucketStart(i))), Px(X(BucketEnd(i)) - X(BucketStart(i))), kPlotHeight,
          EscapeHtml(text));
    }
    out_ += "</g>\n";
  }

  const Chart& chart_;
  const std::size_t buckets_;
  std::int64_t span_ = 1;  // seconds across the plot: from 0 to the run's end
  std::int64_t max_ = 0;
  ValueTicks ticks_;
  std::string out_;
};

}  // namespace

// Tries steps of 1, 2, 5, 10, 20, 50 and so on, taking the first where five steps reach max. For
// max 37: 5, 10 and 25 fall short, 50 is enough, so the step is 10 and the top is rounded up to
// 40.
ValueTicks TicksFor(std::int64_t max) {
  if (max <= 0) return {1, 1};
  for (std::int64_t power = 1;; power *= 10) {
    for (const std::int64_t factor : {1, 2, 5}) {
      const std::int64_t step = factor * power;
      if (step * 5 >= max) return {step, (max + step - 1) / step * step};
    }
  }
}

// A temporary Plot, so Html() runs exactly once per chart.
std::string ChartHtml(const Chart& chart) { return Plot(chart).Html(); }

const char* ChartStyle() { return kChartStyle; }

}  // namespace sim::report
