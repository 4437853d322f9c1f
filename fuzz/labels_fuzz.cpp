// libFuzzer target: label files. A file that is refused says which line; every name the
// symbols then show for an address is one they can find again.
#include <cstdlib>
#include <string>

#include "core/debugger/symbols.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::Quiet();
    Symbols symbols;
    std::string error;
    bool loaded =
        symbols.LoadLabels(std::string(reinterpret_cast<const char*>(data), size), &error);
    if (!loaded && error.empty()) std::abort();
    for (uint32_t address = 0; address < 0x10000; address++) {
        const std::string* name = symbols.NameOf(static_cast<uint16_t>(address));
        if (name && (name->empty() || !symbols.AddressOf(*name))) std::abort();
    }
    return 0;
}
