// The process's standard descriptors (0, 1, 2), kept for what they are: a descriptor the parent
// left closed is taken by /dev/null opened for reading only, before anything else is opened, so
// that a file tarnwick-sim opens (the host's log) never becomes its standard output, and writing
// to a closed standard output or error fails as it would have.
#ifndef TARNWICK_SIM_PLATFORM_STANDARD_STREAMS_H_
#define TARNWICK_SIM_PLATFORM_STANDARD_STREAMS_H_

namespace sim::platform {

// Call first thing in main. On Windows the C runtime keeps its three standard slots taken
// whether or not the parent gave handles, so there is nothing to do.
void HoldStandardDescriptors();

}  // namespace sim::platform

#endif  // TARNWICK_SIM_PLATFORM_STANDARD_STREAMS_H_
