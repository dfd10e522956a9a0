// Teardown probe: in the probe build of the plugin (TW_TEARDOWN_PROBE), each process-wide object
// reports its destruction to the host, so tests can see the order of the library's teardown. The
// product build compiles it away.
#ifndef TARNWICK_SRC_HOST_TEARDOWN_PROBE_H_
#define TARNWICK_SRC_HOST_TEARDOWN_PROBE_H_

#include "src/host/host_export.h"

namespace tarnwick::probe {

// Records that `what` (a string literal) is being destroyed. A service of the simulated host
// alone: the real host has none, and only the probe build calls it.
ARK_API void NoteTeardown(const char* what);

}  // namespace tarnwick::probe

#if defined(TW_TEARDOWN_PROBE)
#define TW_NOTE_TEARDOWN(what) ::tarnwick::probe::NoteTeardown(what)
#else
#define TW_NOTE_TEARDOWN(what) ((void)0)
#endif

#endif  // TARNWICK_SRC_HOST_TEARDOWN_PROBE_H_
