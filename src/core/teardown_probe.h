// Teardown probe: in the probe build of the plugin (TW_TEARDOWN_PROBE), each process-wide object
// reports its destruction to the host, so tests can see the order of the library's teardown. The
// product build compiles it away.
#ifndef TARNWICK_SRC_CORE_TEARDOWN_PROBE_H_
#define TARNWICK_SRC_CORE_TEARDOWN_PROBE_H_

#if defined(TW_TEARDOWN_PROBE)
#include "sim/host/teardown_log.h"
#define TW_NOTE_TEARDOWN(what) ::sim::NoteTeardown(what)
#else
#define TW_NOTE_TEARDOWN(what) ((void)0)
#endif

#endif  // TARNWICK_SRC_CORE_TEARDOWN_PROBE_H_
