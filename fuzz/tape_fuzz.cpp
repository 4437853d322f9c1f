// libFuzzer target: the cassette reader on an arbitrary audio file: opened, played through
// for a while at the cassette port, closed.
#include <memory>

#include "core/machine/machine.h"
#include "core/machine/processor_thread.h"
#include "core/sound/tape.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::unique_ptr<Machine> machine = [] {
        auto made = std::make_unique<Machine>();
        InitTape(*made);
        return made;
    }();
    Machine& m = *machine;
    const std::string& path = fuzz_support::WriteInput(m, data, size);
    m.clock.SimCycles = 0;
    if (OpenTape(m, path) == 0) {
        for (int i = 0; i < 2000; i++) {
            m.clock.SimCycles += 997;
            ReadTape(m);
        }
    }
    ClearTape(m);
    return 0;
}
