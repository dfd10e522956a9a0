// Linkage of the host's services. The plugin imports them from the host's library; the library
// that provides them (the real host, or our simulated one) builds with TW_HOST_BUILD defined.
#ifndef TARNWICK_SRC_HOST_HOST_EXPORT_H_
#define TARNWICK_SRC_HOST_HOST_EXPORT_H_

#if defined(_WIN32)
#if defined(TW_HOST_BUILD)
#define ARK_API __declspec(dllexport)
#else
#define ARK_API __declspec(dllimport)
#endif
#else
#define ARK_API __attribute__((visibility("default")))
#endif

#endif  // TARNWICK_SRC_HOST_HOST_EXPORT_H_
