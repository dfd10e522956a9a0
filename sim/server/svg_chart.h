// Charts of a report's series as inline SVG, written as text: nothing but the page's own markup
// is needed to see them (no script, no font or file from outside).
#ifndef TARNWICK_SIM_SERVER_SVG_CHART_H_
#define TARNWICK_SIM_SERVER_SVG_CHART_H_

#include <cstdint>
#include <string>
#include <vector>

namespace sim::server {

struct ChartSeries {
  std::string key;     // the series' name in the report, on its element as data-series
  std::string label;   // legend text
  std::string colour;  // CSS colour of its line or bars and of its legend swatch
  std::vector<std::int64_t> values;  // one a bucket
};

struct Chart {
  enum class Kind { kLines, kStackedBars };
  Kind kind = Kind::kLines;
  std::string id;          // the svg element's id
  std::string title;       // for screen readers and tooltips; the page puts it in a heading
  std::string value_unit;  // the vertical axis' title, e.g. "creatures"
  std::string empty_text;  // written across the plot when every value is 0
  std::int64_t step = 60;  // seconds a bucket
  std::vector<std::int64_t> bucket_ends;  // last second of each bucket, in order
  std::vector<ChartSeries> series;        // each with one value per bucket
};

// Nice vertical-axis ticks for values up to `max`: a step of 1, 2 or 5 times a power of ten, and
// the first multiple of it at or above max (at least one step).
struct ValueTicks {
  std::int64_t step = 1;
  std::int64_t top = 1;
};
ValueTicks TicksFor(std::int64_t max);

// The chart as one <svg> element: the time axis (minutes, or hours:minutes past two hours) and
// the value axis with their titles, grid lines, a legend, one element per series (class
// "series", data-series = key: a polyline for lines, a path of bars for stacked bars, the first
// series at the bottom), and over each bucket a transparent area whose tooltip lists its values.
// All text is escaped.
std::string SvgChart(const Chart& chart);

}  // namespace sim::server

#endif  // TARNWICK_SIM_SERVER_SVG_CHART_H_
