/*
 * Passes each reported line to the one installed sink, or to standard error without one; the sink
 * pointer is atomic, so it can change while other threads report.
 */
#include "engine/platform/PlatformLog.h"

#include <atomic>
#include <cstdio>

namespace Engine::Platform {
namespace {

std::atomic<LogSink> installed{nullptr};

} // namespace

void SetLogSink(LogSink sink) {
    installed.store(sink);
}

void Report(Severity severity, std::string_view message) {
    // Loaded once, so a sink removed meanwhile cannot become a null call.
    if (LogSink sink = installed.load()) {
        sink(severity, message);
        return;
    }
    const char *level = severity == Severity::Error     ? "error"
                        : severity == Severity::Warning ? "warning"
                                                        : "info";
    // The explicit length is needed because a string_view need not end in a zero byte.
    std::fprintf(stderr, "[%s] %.*s\n", level, static_cast<int>(message.size()), message.data());
}

} // namespace Engine::Platform
