// The report of a run as JSON, for tools: every record of the run and the totals, in a fixed
// order of keys (docs/simulator.md lists them). It is the only place that names them.
#ifndef TARNWICK_SIM_REPORT_REPORT_JSON_H_
#define TARNWICK_SIM_REPORT_REPORT_JSON_H_

#include <nlohmann/json.hpp>

#include "sim/report/report.h"

namespace sim::report {

// Populated creatures appear in the totals and the per-class counts only.
nlohmann::ordered_json ReportToJson(const Report& report);

}  // namespace sim::report

#endif  // TARNWICK_SIM_REPORT_REPORT_JSON_H_
