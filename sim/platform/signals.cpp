/*
 * Records the latest SIGINT or SIGTERM in a sig_atomic_t that the handler writes and
 * StopSignalName reads; on POSIX, sigaction installs the handler.
 */
#include "sim/platform/signals.h"

#ifndef _WIN32
#include <signal.h>
#endif

#include <csignal>

namespace sim::platform {

namespace {

volatile std::sig_atomic_t g_stop_signal = 0;

void OnStopSignal(int signal_number) { g_stop_signal = signal_number; }

}  // namespace

#ifdef _WIN32
void CatchStopSignals(BrokenPipe) {
  std::signal(SIGINT, &OnStopSignal);
  std::signal(SIGTERM, &OnStopSignal);
}
#else
void CatchStopSignals(BrokenPipe broken_pipe) {
  struct sigaction action {};
  action.sa_handler = &OnStopSignal;
  // sa_flags stays 0 (no SA_RESTART), so a blocking call the signal interrupts fails with EINTR.
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // Ignored, a write to a closed peer fails with EPIPE; with kEnds the default action ends the
  // process.
  if (broken_pipe == BrokenPipe::kFails) std::signal(SIGPIPE, SIG_IGN);
}
#endif

const char* StopSignalName() {
  const int caught = g_stop_signal;
  if (caught == 0) return nullptr;
  // Only these two signals set the value, so any nonzero value other than SIGINT is SIGTERM.
  return caught == SIGINT ? "SIGINT" : "SIGTERM";
}

}  // namespace sim::platform
