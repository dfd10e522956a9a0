// The report of a scenario run as one self-contained HTML page for an admin: the run and its
// description, whether the plugin loaded, then at once each config.json with the plugin's verdict
// and the warnings, charts of the creatures alive and of the culls and matings over time, the
// creatures per class with the blueprint paths and those not culled by why, the matings with what
// the world showed, commands and replies, the named creatures, the timeline, the logs and whether
// the plugin cleaned up at unload. It reads well from a 600 px window up: the charts' text keeps
// the page's font size at any width, paths wrap only after / or ., and below 640 px the tables of
// classes, matings and named creatures become cards, so that nothing scrolls sideways.
// The page is drawn from the same report as the summary and the JSON report, so the three always
// agree. It leaves out only what the real clock decides (the wall time, the logger's stamps), so
// two runs of a scenario give the same page.
//
// Every text from the report is escaped; the page holds no script and loads nothing: a Content
// Security Policy forbids both, so it opens from disk in any current browser without a network.
#ifndef TARNWICK_SIM_REPORT_HTML_REPORT_H_
#define TARNWICK_SIM_REPORT_HTML_REPORT_H_

#include <string>

#include "sim/report/report.h"

namespace sim::report {

std::string HtmlReport(const Report& report);

}  // namespace sim::report

#endif  // TARNWICK_SIM_REPORT_HTML_REPORT_H_
