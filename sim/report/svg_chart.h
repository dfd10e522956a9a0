// Charts of a report's series for the page, written as text: nothing but the page's own markup
// and style is needed to see them (no script, no font or file from outside).
//
// A chart is HTML around one inline SVG. The SVG draws only shapes (grid lines, lines, bars, the
// tooltip areas) and stretches to the width it is given; every text (legend, axis labels and
// titles) is HTML at the page's own font size, so it stays readable however wide the window is.
#ifndef TARNWICK_SIM_REPORT_SVG_CHART_H_
#define TARNWICK_SIM_REPORT_SVG_CHART_H_

#include <cstdint>
#include <string>
#include <vector>

namespace sim::report {

struct ChartSeries {
  std::string key;     // the series' name in the report, on its element as data-series
  std::string label;   // its name for people, in the legend and the tooltips
  std::string colour;  // CSS colour of its line or bars and of its legend swatch
  std::vector<std::int64_t> values;  // one a bucket
};

struct Chart {
  enum class Kind { kLines, kStackedBars };
  Kind kind = Kind::kLines;
  std::string id;          // the chart element's id
  std::string title;       // for screen readers; the page puts it in a heading
  std::string value_unit;  // the vertical axis' title, e.g. "creatures"
  std::string empty_text;  // written across the plot when every value is 0
  // Last second of each bucket, in order; the last one is the run's end, where the time axis
  // ends (the last bucket may be shorter than a step).
  std::vector<std::int64_t> bucket_ends;
  std::vector<ChartSeries> series;  // each with one value per bucket
};

// Nice vertical-axis ticks for values up to `max`: a step of 1, 2 or 5 times a power of ten, and
// the first multiple of it at or above max (at least one step).
struct ValueTicks {
  std::int64_t step = 1;
  std::int64_t top = 1;
};
ValueTicks TicksFor(std::int64_t max);

// The chart as one element (class "chart", id = chart.id): a legend (each series' label with its
// value at the end for lines, its sum for bars), the value axis and its title, the plot, the time
// axis (minutes, or hours:minutes past two hours) from 0 to the run's end and its title.
//
// The plot is an <svg> with a viewBox of kPlotWidth x kPlotHeight stretched to the plot's width:
// grid lines (class "grid", data-value = the tick's value), one element per series (class
// "series", data-series = key: a polyline for lines, a path of bars for stacked bars, the first
// series at the bottom), and over each bucket a transparent area (in "hover") whose tooltip gives
// the bucket's span and its values. All text is escaped.
std::string ChartHtml(const Chart& chart);
constexpr int kPlotWidth = 1000;
constexpr int kPlotHeight = 200;

// The style sheet the charts need, for the page's <style>.
const char* ChartStyle();

}  // namespace sim::report

#endif  // TARNWICK_SIM_REPORT_SVG_CHART_H_
