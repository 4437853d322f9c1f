/*
 * Formats trace texts and hands each to a sink function held in an atomic pointer, which is
 * standard output until another is set. ChooseTraceFile points it at a file, or at the sink that
 * drops the text when no file is named.
 */
#include "core/platform/trace.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {

namespace {

std::atomic<TraceSink> sink{TraceToStdout};
FILE* traceFile = nullptr; // the programs' trace file, open until the end

void TraceToFile(const char* text) {
    std::fputs(text, traceFile);
}

} // namespace

void TraceToStdout(const char* text) {
    std::fputs(text, stdout);
}

void DiscardTrace(const char*) {}

bool ChooseTraceFile(const std::string& path, std::string* error) {
    // Dropping is set first, so that the early returns for no name and for a failed open both
    // leave the lines going nowhere.
    SetTraceSink(DiscardTrace);
    std::string chosen = path;
    if (chosen.empty()) {
        const char* named = std::getenv("TARVELIN_TRACE");
        if (!named || !*named) return true;
        chosen = named;
    }
    FILE* file = std::fopen(chosen.c_str(), "w");
    if (!file) {
        *error = "cannot write '" + chosen + "': " + std::strerror(errno);
        return false;
    }
    // Line buffered: the lines written before an abnormal end are kept.
    std::setvbuf(file, nullptr, _IOLBF, 0);
    if (traceFile) std::fclose(traceFile);
    traceFile = file;
    SetTraceSink(TraceToFile);
    return true;
}

void Trace(const char* format, ...) {
    char small[256];
    va_list args;
    va_start(args, format);
    // The first vsnprintf uses up args, so a second pass over a long text needs its own copy.
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return;
    }
    // The length leaves out the NUL: 255 characters still fit in small, 256 take the second pass.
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
