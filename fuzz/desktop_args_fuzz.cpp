// libFuzzer target: the desktop program's command line. The input is split at NUL bytes into
// arguments and parsed as the program does before it opens its window: a bad line is a usage
// error, never a crash, and a parsed line holds a zoom level inside the zoom table.
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "shell/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; i++) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    try {
        CommandLine line = ParseCommandLine(args);
        if (line.zoom_level < 0 || line.zoom_level > 8) std::abort();
    } catch (const UsageError&) {}
    return 0;
}
