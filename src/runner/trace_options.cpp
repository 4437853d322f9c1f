// Where the trace lines of every subsystem go: standard error, or the file of --trace, so that
// standard output holds only the answers of the actions.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/platform/trace.h"
#include "runner/options.h"

namespace {

FILE* traceFile = nullptr;

void TraceToStandardError(const char* text) {
    std::fputs(text, stderr);
}

void TraceToFile(const char* text) {
    std::fputs(text, traceFile);
}

int OpenTraceFile(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        std::fprintf(stderr, "tarvelin-run: --trace: cannot write '%s': %s\n", path.c_str(),
                     std::strerror(errno));
        return 1;
    }
    // Line buffered: the lines written before an abnormal end are kept.
    std::setvbuf(file, nullptr, _IOLBF, 0);
    traceFile = file;
    platform::SetTraceSink(TraceToFile);
    return 0;
}

} // namespace

void AddTraceOptions(std::vector<OptionSpec>& options) {
    platform::SetTraceSink(TraceToStandardError);
    options.push_back(
        {"--trace", "FILE", Stage::Setup,
         [](const std::string& path) { return OptionStep([path] { return OpenTraceFile(path); }); },
         "write the trace lines into FILE instead of standard error"});
}
