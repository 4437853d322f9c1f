// Where the trace lines of every subsystem go: the file of --trace, else the one TARVELIN_TRACE
// names, else nowhere, so that standard output holds only the answers of the actions.
#include <cstdio>
#include <string>
#include <vector>

#include "core/platform/trace.h"
#include "runner/options.h"

namespace {

bool traceOptionGiven = false;

int ChooseTrace(const std::string& path, const char* source) {
    std::string error;
    if (platform::ChooseTraceFile(path, &error)) return 0;
    std::fprintf(stderr, "tarvelin-run: %s: %s\n", source, error.c_str());
    return 1;
}

} // namespace

void AddTraceOptions(std::vector<OptionSpec>& options) {
    platform::SetTraceSink(platform::DiscardTrace);
    options.push_back({"--trace", "FILE", Stage::Setup,
                       [](const std::string& path) {
                           traceOptionGiven = true;
                           return OptionStep([path] { return ChooseTrace(path, "--trace"); });
                       },
                       "write the trace lines into FILE (else nowhere)"});
}

int ChooseTraceFromEnvironment() {
    return traceOptionGiven ? 0 : ChooseTrace("", "TARVELIN_TRACE");
}

int CloseTraceFile() {
    std::string error;
    if (platform::CloseTraceFile(&error)) return 0;
    std::fprintf(stderr, "tarvelin-run: %s: %s\n", traceOptionGiven ? "--trace" : "TARVELIN_TRACE",
                 error.c_str());
    return 1;
}
