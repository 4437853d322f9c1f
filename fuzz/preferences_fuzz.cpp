// libFuzzer target: tarvelin.conf. Any text gives preferences that, written and read again, are
// the same with no line left out, and are written the same way; each number read from them is
// within its bounds.
#include <cstdlib>
#include <string>
#include <vector>

#include "core/config/preferences.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::Quiet();
    std::vector<std::string> problems;
    Preferences read =
        Preferences::Parse(std::string(reinterpret_cast<const char*>(data), size), &problems);
    std::string text = read.Format();
    std::vector<std::string> again;
    Preferences reread = Preferences::Parse(text, &again);
    if (!(reread == read) || !again.empty() || reread.Format() != text) std::abort();
    for (const char* key : {"window.zoom", "window.x", "display.mode"}) {
        int n = read.Number(key, -7, -5, 5);
        if (n != -7 && (n < -5 || n > 5)) std::abort();
    }
    return 0;
}
