/*
 * Formats trace text and passes it to one process-wide sink, a function pointer held in an atomic
 * so that it can be swapped while threads are tracing. Choosing a trace file opens it first and
 * only then makes it the sink; closing takes the sink away before the file is closed.
 */
#include "core/platform/trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/platform/output_file.h"

namespace platform {

namespace {

std::atomic<TraceSink> sink{TraceToStdout};
// The programs' trace file, open until CloseTraceFile. Each line goes to the file as it comes:
// the lines written before an abnormal end are kept.
struct TraceFile {
    LogFile file;
    std::string path;
} traceFile;

void TraceToFile(const char* text) {
    traceFile.file.Write(text);
}

} // namespace

void TraceToStdout(const char* text) {
    std::fputs(text, stdout);
}

void DiscardTrace(const char*) {}

bool ChooseTraceFile(const std::string& path, std::string* error) {
    // Discarding is set first, so an unnamed file and a failed open both leave the trace going
    // nowhere.
    SetTraceSink(DiscardTrace);
    std::string chosen = path;
    if (chosen.empty()) {
        const char* named = std::getenv("TARVELIN_TRACE");
        if (!named || !*named) return true;
        chosen = named;
    }
    if (std::string problem = traceFile.file.Open(chosen, 0); !problem.empty()) {
        *error = "cannot write '" + chosen + "': " + problem;
        return false;
    }
    traceFile.path = chosen;
    SetTraceSink(TraceToFile);
    return true;
}

bool CloseTraceFile(std::string* error) {
    // No file open counts as success, so a program may call this whether or not it traced.
    if (!traceFile.file.IsOpen()) return true;
    SetTraceSink(DiscardTrace);
    if (traceFile.file.Close()) return true;
    *error = "cannot write '" + traceFile.path + "': " + traceFile.file.Error();
    return false;
}

void Trace(const char* format, ...) {
    char small[256];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args; the second pass needs its own copy.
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
