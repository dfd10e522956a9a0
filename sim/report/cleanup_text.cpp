/*
 * Writes the unload audit as plain text. The verdict comes only from audit.clean(); the leftovers,
 * the allocator's counts and each misuse follow it whether or not the audit is clean.
 */
#include "sim/report/cleanup_text.h"

#include <fmt/format.h>
#include <fmt/ostream.h>

#include "sim/report/report.h"

namespace sim::report {

void PrintCleanUp(const session::SessionAudit& audit, std::ostream& out) {
  fmt::print(out, "Clean-up at unload: {}\n",
             audit.clean() ? "clean (the plugin gave back all the game's memory it used, misused "
                             "none, and left nothing registered with the server)"
                           : "NOT CLEAN (on a live server this is lost memory or a crash waiting "
                             "to happen)");
  for (const auto& line : audit.leftovers) fmt::print(out, "  left behind at unload: {}\n", line);
  // The count line is printed even for a clean audit. Only the item lists around it can be empty,
  // and an empty list prints nothing.
  fmt::print(out, "  for developers: the game allocator after unload: {} ({}), {}, {}\n",
             CountText(audit.live_blocks, "live block"), CountText(audit.live_bytes, "byte"),
             CountText(audit.allocator_misuse.size(), "misuse"),
             CountText(audit.member_misuse.size(), "game member misuse"));
  for (const auto& line : audit.allocator_misuse) fmt::print(out, "  misuse: {}\n", line);
  for (const auto& line : audit.member_misuse) fmt::print(out, "  game member misuse: {}\n", line);
}

}  // namespace sim::report
