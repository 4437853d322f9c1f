// libFuzzer target: the cassette reader on an arbitrary audio file: opened, played through
// for a while at the cassette port, closed.
#include <memory>
#include <vector>

#include "core/machine/machine.h"
#include "core/machine/processor_thread.h"
#include "core/sound/tape.h"
#include "fuzz_support.h"

// The audio decoders write their complaints about a damaged file on standard error, for input
// after input: the target's standard error is closed, as -close_fd_mask=2 does (libFuzzer keeps
// its own lines and the sanitizers' reports). A flag given on the command line still wins.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static char quiet[] = "-close_fd_mask=2";
    static std::vector<char*> args;
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + 1, quiet);
    args.push_back(nullptr);
    *argc += 1;
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::unique_ptr<Machine> machine = [] {
        auto made = std::make_unique<Machine>();
        InitTape(*made);
        return made;
    }();
    Machine& m = *machine;
    const std::string& path = fuzz_support::WriteInput(m, data, size);
    m.clock.EmulatedCycles = 0;
    if (OpenTape(m, path) == 0) {
        for (int i = 0; i < 2000; i++) {
            m.clock.EmulatedCycles += 997;
            ReadTape(m);
        }
    }
    ClearTape(m);
    return 0;
}
