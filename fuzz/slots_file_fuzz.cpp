// libFuzzer target: the slots file. Any text gives a layout of known cards (a kind may be in
// several slots); that layout, written and read again, is the same layout with nothing left out,
// and is written the same way.
#include <cstdlib>
#include <string>
#include <vector>

#include "core/config/slots_file.h"
#include "core/machine/card.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::Quiet();
    std::vector<std::string> problems;
    SlotLayout layout =
        ParseSlotLayout(std::string(reinterpret_cast<const char*>(data), size), &problems);
    for (const std::string& name : layout)
        if (!name.empty() && !FindCardKind(name)) std::abort();
    std::string text = FormatSlotLayout(layout);
    std::vector<std::string> again;
    if (ParseSlotLayout(text, &again) != layout || !again.empty()) std::abort();
    if (FormatSlotLayout(ParseSlotLayout(text, nullptr)) != text) std::abort();
    return 0;
}
