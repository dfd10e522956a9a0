// What the creatures and matings of a run add up to, per class and in all, and the rows in which
// the summary and the page show the totals. A new figure is its count here (ReportTotals and
// TotalsOf) and its words in one row of TotalsRows(); the JSON report names its key
// (report_json.cpp).
#ifndef TARNWICK_SIM_REPORT_TOTALS_H_
#define TARNWICK_SIM_REPORT_TOTALS_H_

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "sim/report/report.h"

namespace sim::report {

// Why the plugin did not cull a creature, as far as the simulator can show it (outcomes.h).
struct NotCulled {
  std::size_t by_ignore_dinos = 0;  // its check found it wild and IgnoreDinos listing its class
  std::size_t not_a_target = 0;     // its check found it tamed, or adult with adults not culled
  std::size_t gone = 0;             // dead at its check, or gone before a check found it
  std::size_t not_checked = 0;      // alive at the end, and no check found it
  std::size_t unexplained = 0;      // none of these, yet not culled (the plugin's log may say why)
  std::size_t total() const {
    return by_ignore_dinos + not_a_target + gone + not_checked + unexplained;
  }
};

// Creatures of one class by what became of them.
struct ClassCount {
  const ClassRecord* record = nullptr;
  std::string label;  // the class's label in the report
  std::size_t spawned = 0;
  std::size_t culled_destroyed = 0;
  std::size_t culled_killed = 0;
  NotCulled spared;       // not culled by the plugin, by why
  std::size_t alive = 0;  // alive at the end
};

// Creatures per class, ordered by class path (creatures without a class first); a class without
// creatures is left out.
std::vector<ClassCount> CountByClass(const Report& report);

// What the creatures and matings of a run add up to.
struct ReportTotals {
  std::size_t spawned = 0, named = 0, populated = 0;
  std::size_t alive = 0, alive_babies = 0, dead = 0, destroyed = 0;
  std::size_t culled_destroyed = 0, culled_killed = 0;
  NotCulled spared;  // not culled by the plugin, by why
  std::size_t died_by_scenario = 0, destroyed_by_scenario = 0;
  // Of the generated population (populate events), which the views count but do not list.
  std::size_t populated_culled = 0, populated_alive = 0, populated_babies = 0;
  std::size_t matings_proceeded = 0, matings_refused = 0;
};
ReportTotals TotalsOf(const Report& report);

// One row of the totals, as both views show it: the page's table lists the rows in their order,
// a term (`label`) and its description (`value`); the summary's totals line gives each row's
// `phrase`, in the order of `summary_place` (0 first), joined by "; ".
struct TotalsRow {
  const char* label;  // "Alive at the end"
  std::size_t summary_place;
  std::string (*value)(const ReportTotals& totals);   // "3 (1 babies)"
  std::string (*phrase)(const ReportTotals& totals);  // "3 alive (1 baby)"
};

// Every row of the totals, in the page's order; their summary places are 0 to size() - 1, each
// once (checked where the rows are written).
std::span<const TotalsRow> TotalsRows();

}  // namespace sim::report

#endif  // TARNWICK_SIM_REPORT_TOTALS_H_
