// The summary of a run for a person, printed by `run`: what happened, when, and what it means;
// the config's verdict and warnings first, after the run and the plugin.
#ifndef TARNWICK_SIM_REPORT_REPORT_SUMMARY_H_
#define TARNWICK_SIM_REPORT_REPORT_SUMMARY_H_

#include <ostream>

#include "sim/report/report.h"

namespace sim::report {

void PrintSummary(const Report& report, std::ostream& out);

}  // namespace sim::report

#endif  // TARNWICK_SIM_REPORT_REPORT_SUMMARY_H_
