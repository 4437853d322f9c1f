#include "core/platform/trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace platform {

namespace {

std::atomic<TraceSink> sink{TraceToStdout};

} // namespace

void TraceToStdout(const char* text) {
    std::fputs(text, stdout);
}

void Trace(const char* format, ...) {
    char small[256];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return;
    }
    if (static_cast<size_t>(length) < sizeof small) {
        va_end(again);
        sink.load(std::memory_order_relaxed)(small);
        return;
    }
    std::string large(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(large.data(), large.size(), format, again);
    va_end(again);
    sink.load(std::memory_order_relaxed)(large.c_str());
}

void SetTraceSink(TraceSink replacement) {
    sink.store(replacement ? replacement : TraceToStdout, std::memory_order_relaxed);
}

} // namespace platform
