// libFuzzer target: the desktop program's command line. The input is split at NUL bytes into
// arguments and parsed as the program does before it opens its window: a bad line is a usage
// error, never a crash, and a parsed line holds no zoom level (-1, no --zoom given) or one
// inside the zoom table.
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "core/video/display_tables.h"
#include "fuzz_support.h"
#include "window/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::Quiet();
    try {
        CommandLine line = ParseCommandLine(fuzz_support::SplitArguments(data, size));
        bool none = line.zoom_level == -1;
        bool inTable = line.zoom_level >= 0 && line.zoom_level < int(std::size(ZoomTab));
        if (!none && !inTable) std::abort();
    } catch (const UsageError&) {}
    return 0;
}
