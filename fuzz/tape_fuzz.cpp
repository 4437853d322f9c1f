// libFuzzer target: the cassette reader on an arbitrary audio file: opened, played through
// for a while at the cassette port, closed.
#include "fuzz_support.h"
#include "machine/processor_thread.h"
#include "sound/tape.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        InitTape();
        return true;
    }();
    (void)ready;
    const std::string& path = fuzz_support::WriteInput(data, size);
    m.clock.SimCycles = 0;
    if (OpenTape(path) == 0) {
        for (int i = 0; i < 2000; i++) {
            m.clock.SimCycles += 997;
            ReadTape();
        }
    }
    ClearTape();
    return 0;
}
