// spdlog's compiled part, built once per library and program (target tw_spdlog) instead of in
// every translation unit that includes a spdlog header: header-only, each of those spent some
// 25 s of a 30 s compile on spdlog's pattern formatter and logger. Everything that links it keeps
// a private copy (hidden symbols), as each Windows DLL carries its own.
#if !defined(SPDLOG_COMPILED_LIB)
#error "spdlog_compiled.cpp needs SPDLOG_COMPILED_LIB, as every user of tw_thirdparty gets it"
#endif

#include <spdlog/common-inl.h>
#include <spdlog/details/backtracer-inl.h>
#include <spdlog/details/file_helper-inl.h>
#include <spdlog/details/log_msg-inl.h>
#include <spdlog/details/log_msg_buffer-inl.h>
#include <spdlog/details/null_mutex.h>
#include <spdlog/details/os-inl.h>
#include <spdlog/details/periodic_worker-inl.h>
#include <spdlog/details/registry-inl.h>
#include <spdlog/logger-inl.h>
#include <spdlog/pattern_formatter-inl.h>
#include <spdlog/sinks/base_sink-inl.h>
#include <spdlog/sinks/sink-inl.h>
#include <spdlog/sinks/stdout_sinks-inl.h>
#include <spdlog/spdlog-inl.h>
#if defined(_WIN32)
#include <spdlog/sinks/wincolor_sink-inl.h>
#else
#include <spdlog/sinks/ansicolor_sink-inl.h>
#endif

#include <mutex>

// The sink templates our sinks derive from or the host creates; the rest of spdlog's templates
// are instantiated where they are used.
template class spdlog::sinks::base_sink<std::mutex>;
template class spdlog::sinks::base_sink<spdlog::details::null_mutex>;
template class spdlog::sinks::stdout_sink_base<spdlog::details::console_mutex>;
template class spdlog::sinks::stdout_sink<spdlog::details::console_mutex>;
template class spdlog::sinks::stderr_sink<spdlog::details::console_mutex>;
