// The signals that ask a server to stop (SIGINT, SIGTERM), caught so that its loop can stop
// cleanly; and no signal for writing to a peer or reader that went away (SIGPIPE, where it exists).
#ifndef TARNWICK_SIM_PLATFORM_SIGNALS_H_
#define TARNWICK_SIM_PLATFORM_SIGNALS_H_

namespace sim::platform {

// What becomes of a write to a peer or reader that went away (SIGPIPE, where it exists).
enum class BrokenPipe {
  kFails,  // the write fails (EPIPE) and the caller says so: a server with many peers
  kEnds,   // the process ends, as a command writing into `| head` does
};

// Installs the handlers for the rest of the process's life. On Windows the C runtime turns
// Ctrl+C into SIGINT; a failed send there is an error code, never a signal.
void CatchStopSignals(BrokenPipe broken_pipe = BrokenPipe::kFails);
// "SIGINT" or "SIGTERM" once one of them came after CatchStopSignals (the latest one), else null.
// Safe to ask from any thread.
const char* StopSignalName();

}  // namespace sim::platform

#endif  // TARNWICK_SIM_PLATFORM_SIGNALS_H_
