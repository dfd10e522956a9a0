/*
 * Draws a Chart as a fixed-size SVG. Plot's constructor finds the largest value, or the largest
 * stacked sum for bars. It then picks value ticks with TicksFor and widens the left margin to fit
 * the longest tick label. Svg writes into one stream, in order: the axes, the empty-chart text,
 * the lines or bars, the legend, and the hover areas. Each later element is drawn over the earlier
 * ones. Time runs from 0 to the number of buckets times step, in seconds, and value runs from 0 to
 * the top tick. Every coordinate goes through Px, so the text does not depend on the locale.
 */
#include "sim/server/svg_chart.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "sim/server/html_text.h"

namespace sim::server {

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 300;
constexpr int kPlotTop = 40;
// The plot's bottom is at 254, leaving 46 px under it for the tick labels and the axis title.
constexpr int kPlotBottom = kHeight - 46;
constexpr int kPlotRight = kWidth - 16;
constexpr int kCharWidth = 7;  // about, at the 12 px sans-serif of the labels
// Line charts draw point markers only when there are at most this many buckets.
constexpr std::size_t kMarkersUpTo = 60;

// A coordinate with one decimal, written the same on every platform and in every locale.
std::string Px(double value) {
  // The value is rounded to tenths and then split. For example, 12.25 becomes 123 tenths and
  // prints "12.3"; -0.34 becomes -3 tenths, whole 0, and prints "-0.3".
  const long long tenths = std::llround(value * 10);
  const long long whole = tenths / 10, tenth = tenths % 10;
  // When whole is 0, the sign is lost, so it is written here.
  std::string text = (tenths < 0 && whole == 0 ? "-" : "") + std::to_string(whole);
  // A zero tenth is left out, so 5.0 prints "5".
  if (tenth != 0) text += "." + std::to_string(tenth < 0 ? -tenth : tenth);
  return text;
}

std::int64_t ValueAt(const ChartSeries& series, std::size_t i) {
  // A series shorter than the buckets reads as 0 past its end.
  return i < series.values.size() ? series.values[i] : 0;
}

// Seconds between time-axis ticks: whole minutes, hours or days, ten ticks at most.
std::int64_t TimeTickStep(std::int64_t span) {
  // The first step that gives at most ten intervals wins. For example, a span of 3600 s gives 60
  // intervals at 60, 30 at 120 and 12 at 300, so the step is 600.
  constexpr std::int64_t kSteps[] = {60,   120,  300,   600,   900,   1800,
                                     3600, 7200, 10800, 21600, 43200, 86400};
  for (const std::int64_t step : kSteps) {
    if (span / step <= 10) return step;
  }
  // Past ten days, span/10 is rounded up to whole days. For example, 1,000,000 s gives 100,000,
  // which rounds up to 172,800 (two days).
  return (span / 10 + 86399) / 86400 * 86400;
}

class Plot {
 public:
  // The number of buckets comes from bucket_ends, not from the lengths of the series.
  explicit Plot(const Chart& chart) : chart_(chart), buckets_(chart.bucket_ends.size()) {
    // span_ is kept at least 1 so X never divides by zero, even with no buckets or a zero step.
    span_ = std::max<std::int64_t>(static_cast<std::int64_t>(buckets_) * chart.step, 1);
    for (std::size_t i = 0; i < buckets_; ++i) {
      std::int64_t sum = 0;
      for (const ChartSeries& s : chart.series) {
        const std::int64_t v = ValueAt(s, i);
        max_ = std::max(max_, v);
        sum += v;
      }
      // A stacked bar is as tall as its bucket's sum, so the sum must fit under the top tick.
      if (chart.kind == Chart::Kind::kStackedBars) max_ = std::max(max_, sum);
    }
    ticks_ = TicksFor(max_);
    std::size_t widest = 1;
    for (std::int64_t v = 0; v <= ticks_.top; v += ticks_.step) {
      widest = std::max(widest, WithThousands(v).size());
    }
    // The margin is 30 px plus about 7 px for each character of the longest tick label: five
    // characters give 65.
    left_ = 30 + static_cast<int>(widest) * kCharWidth;
  }

  std::string Svg() {
    const std::string title_id = chart_.id + "-title";
    out_ << "<svg class=\"chart\" id=\"" << EscapeHtml(chart_.id) << "\" viewBox=\"0 0 " << kWidth
         << " " << kHeight << "\" width=\"" << kWidth << "\" height=\"" << kHeight
         << "\" role=\"img\" aria-labelledby=\"" << EscapeHtml(title_id)
         << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
         << "<title id=\"" << EscapeHtml(title_id) << "\">" << EscapeHtml(chart_.title)
         << "</title>\n";
    // The axes are drawn first so the series lie over the gridlines. The hover areas come last so
    // they sit on top and catch the pointer.
    ValueAxis();
    TimeAxis();
    // The empty-chart text is shown only when every value is zero and the chart supplies a text.
    if (max_ == 0 && !chart_.empty_text.empty()) {
      out_ << "<text class=\"empty\" x=\"" << Px((left_ + kPlotRight) / 2.0) << "\" y=\""
           << Px((kPlotTop + kPlotBottom) / 2.0) << "\" text-anchor=\"middle\" fill=\"#666\">"
           << EscapeHtml(chart_.empty_text) << "</text>\n";
    }
    if (chart_.kind == Chart::Kind::kLines) {
      Lines();
    } else {
      Bars();
    }
    Legend();
    HoverAreas();
    out_ << "</svg>\n";
    return out_.str();
  }

 private:
  double X(std::int64_t second) const {
    // Maps seconds 0 to span_ linearly onto the range from left_ to kPlotRight.
    return left_ + static_cast<double>(second) / static_cast<double>(span_) * (kPlotRight - left_);
  }
  double Y(std::int64_t value) const {
    // ticks_.top is at least 1, because TicksFor returns {1, 1} for max ≤ 0 and otherwise rounds
    // max up. Value 0 lands on kPlotBottom and the top tick on kPlotTop.
    return kPlotBottom -
           static_cast<double>(value) / static_cast<double>(ticks_.top) * (kPlotBottom - kPlotTop);
  }
  std::int64_t BucketStart(std::size_t i) const {
    return static_cast<std::int64_t>(i) * chart_.step;
  }
  std::int64_t BucketEnd(std::size_t i) const { return BucketStart(i) + chart_.step; }
  // Where a line's value for bucket i stands: the end of the bucket's last second.
  std::int64_t PointAt(std::size_t i) const { return chart_.bucket_ends[i] + 1; }

  void ValueAxis() {
    out_ << "<g class=\"value-axis\">\n";
    for (std::int64_t v = 0; v <= ticks_.top; v += ticks_.step) {
      const std::string y = Px(Y(v));
      out_ << "<line x1=\"" << left_ << "\" x2=\"" << kPlotRight << "\" y1=\"" << y << "\" y2=\""
           << y << "\" stroke=\"" << (v == 0 ? "#444" : "#ddd") << "\"/>"
           << "<text x=\"" << left_ - 6 << "\" y=\"" << Px(Y(v) + 4)
           << "\" text-anchor=\"end\" fill=\"#333\">" << WithThousands(v) << "</text>\n";
    }
    const double middle = (kPlotTop + kPlotBottom) / 2.0;
    out_ << "<text class=\"axis-title\" transform=\"translate(14 " << Px(middle)
         << ") rotate(-90)\" text-anchor=\"middle\" fill=\"#333\">" << EscapeHtml(chart_.value_unit)
         << "</text>\n</g>\n";
  }

  void TimeAxis() {
    // For spans of up to two hours, tick labels are whole minutes; longer spans use RunTime.
    const bool minutes = span_ <= 7200;
    const std::int64_t step = TimeTickStep(span_);
    out_ << "<g class=\"time-axis\">\n"
         << "<line x1=\"" << left_ << "\" x2=\"" << left_ << "\" y1=\"" << kPlotTop << "\" y2=\""
         << kPlotBottom << "\" stroke=\"#444\"/>\n";
    // Ticks fall at multiples of step from 0. When span_ is not a multiple of step, no tick is
    // drawn at its end.
    for (std::int64_t t = 0; t <= span_; t += step) {
      const std::string x = Px(X(t));
      out_ << "<line x1=\"" << x << "\" x2=\"" << x << "\" y1=\"" << kPlotBottom << "\" y2=\""
           << kPlotBottom + 5 << "\" stroke=\"#444\"/><text x=\"" << x << "\" y=\""
           << kPlotBottom + 18 << "\" text-anchor=\"middle\" fill=\"#333\">"
           << (minutes ? std::to_string(t / 60) : RunTime(t)) << "</text>\n";
    }
    out_ << "<text class=\"axis-title\" x=\"" << Px((left_ + kPlotRight) / 2.0) << "\" y=\""
         << kHeight - 8 << "\" text-anchor=\"middle\" fill=\"#333\">simulated time ("
         << (minutes ? "minutes" : "hours:minutes") << ")</text>\n</g>\n";
  }

  void Lines() {
    for (const ChartSeries& s : chart_.series) {
      out_ << "<g class=\"series\" data-series=\"" << EscapeHtml(s.key) << "\">";
      out_ << "<polyline fill=\"none\" stroke=\"" << EscapeHtml(s.colour)
           << "\" stroke-width=\"2\" stroke-linejoin=\"round\" points=\"";
      for (std::size_t i = 0; i < buckets_; ++i) {
        // Points are written as "x,y" pairs separated by spaces, one per bucket.
        out_ << (i ? " " : "") << Px(X(PointAt(i))) << "," << Px(Y(ValueAt(s, i)));
      }
      out_ << "\"/>";
      if (buckets_ <= kMarkersUpTo) {
        for (std::size_t i = 0; i < buckets_; ++i) {
          out_ << "<circle cx=\"" << Px(X(PointAt(i))) << "\" cy=\"" << Px(Y(ValueAt(s, i)))
               << "\" r=\"3\" fill=\"" << EscapeHtml(s.colour) << "\"/>";
        }
      }
      out_ << "</g>\n";
    }
  }

  void Bars() {
    // base holds the height reached so far in each bucket, so each series stacks on top of the
    // ones before it.
    std::vector<std::int64_t> base(buckets_, 0);
    const double width = X(chart_.step) - X(0);
    // Bars at least 4 px wide lose 15% of their width, split across both sides. Narrower bars
    // touch.
    const double gap = width >= 4 ? width * 0.15 : 0;
    for (const ChartSeries& s : chart_.series) {
      out_ << "<path class=\"series\" data-series=\"" << EscapeHtml(s.key) << "\" fill=\""
           << EscapeHtml(s.colour) << "\" d=\"";
      for (std::size_t i = 0; i < buckets_; ++i) {
        const std::int64_t v = ValueAt(s, i);
        // Zero and negative values draw no bar and leave base unchanged.
        if (v <= 0) continue;
        // Moves to the bottom left, goes up to the new height, across to the right edge, back
        // down, and closes the path.
        out_ << "M" << Px(X(BucketStart(i)) + gap / 2) << "," << Px(Y(base[i])) << "V"
             << Px(Y(base[i] + v)) << "H" << Px(X(BucketEnd(i)) - gap / 2) << "V" << Px(Y(base[i]))
             << "Z";
        base[i] += v;
      }
      out_ << "\"/>\n";
    }
  }

  void Legend() {
    out_ << "<g class=\"legend\">\n";
    // Legend items run left to right from the plot's left edge, without wrapping. Each advances by
    // the 17 px swatch, about 7 px per label character, and 24 px of space.
    int x = left_;
    for (const ChartSeries& s : chart_.series) {
      out_ << "<g class=\"legend-item\" data-series=\"" << EscapeHtml(s.key) << "\"><rect x=\"" << x
           << "\" y=\"12\" width=\"12\" height=\"12\" fill=\"" << EscapeHtml(s.colour)
           << "\"/><text x=\"" << x + 17 << "\" y=\"22\" fill=\"#222\">" << EscapeHtml(s.label)
           << "</text></g>\n";
      x += 17 + static_cast<int>(s.label.size()) * kCharWidth + 24;
    }
    out_ << "</g>\n";
  }

  // Over each bucket, a transparent area whose tooltip names its time and values.
  void HoverAreas() {
    out_ << "<g class=\"hover\" fill=\"transparent\">\n";
    for (std::size_t i = 0; i < buckets_; ++i) {
      std::string when;
      if (chart_.kind == Chart::Kind::kLines) {
        const std::int64_t at = PointAt(i);
        // The flag passed to RunTime is true only when the point does not fall on a whole minute.
        when = "at " + RunTime(at, at % 60 != 0);
      } else {
        // A bar's tooltip names the whole span of its bucket.
        when = RunTime(BucketStart(i)) + " to " + RunTime(BucketEnd(i));
      }
      std::string values;
      for (const ChartSeries& s : chart_.series) {
        // Produces ": label n, label n" for each series, in series order.
        values += (values.empty() ? ": " : ", ") + s.label + " " + WithThousands(ValueAt(s, i));
      }
      // Each area covers its bucket's full width and the full height of the plot.
      out_ << "<rect x=\"" << Px(X(BucketStart(i))) << "\" y=\"" << kPlotTop << "\" width=\""
           << Px(X(BucketEnd(i)) - X(BucketStart(i))) << "\" height=\"" << kPlotBottom - kPlotTop
           << "\"><title>" << EscapeHtml(when + values) << "</title></rect>\n";
    }
    out_ << "</g>\n";
  }

  const Chart& chart_;
  const std::size_t buckets_;
  std::int64_t span_ = 1;  // seconds across the plot: the buckets end to end
  std::int64_t max_ = 0;
  ValueTicks ticks_;
  int left_ = 0;
  std::ostringstream out_;
};

}  // namespace

// Picks the smallest step of the form 1, 2 or 5 times a power of ten that needs at most five steps
// to reach max, then rounds max up to a multiple of that step. For example, with max 37, steps 1,
// 2 and 5 reach only 5, 10 and 25, while 10 reaches 50, giving {10, 40}.
ValueTicks TicksFor(std::int64_t max) {
  if (max <= 0) return {1, 1};
  for (std::int64_t power = 1;; power *= 10) {
    for (const std::int64_t factor : {1, 2, 5}) {
      const std::int64_t step = factor * power;
      if (step * 5 >= max) return {step, (max + step - 1) / step * step};
    }
  }
}

// A fresh Plot is built for each call, and its stream holds only this chart.
std::string SvgChart(const Chart& chart) { return Plot(chart).Svg(); }

}  // namespace sim::server
