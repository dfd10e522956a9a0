// The clean-up at unload as the admin reads it (the audit's verdict), then the game allocator's
// account for developers: run's summary and serve's shutdown print this same block.
#ifndef TARNWICK_SIM_REPORT_CLEANUP_TEXT_H_
#define TARNWICK_SIM_REPORT_CLEANUP_TEXT_H_

#include <ostream>

#include "sim/session/session_audit.h"

namespace sim::report {

// Writes "Clean-up at unload: clean (...)" or "NOT CLEAN (...)", what the unload left registered,
// and the allocator's account with every misuse, one item a line.
void PrintCleanUp(const session::SessionAudit& audit, std::ostream& out);

}  // namespace sim::report

#endif  // TARNWICK_SIM_REPORT_CLEANUP_TEXT_H_
