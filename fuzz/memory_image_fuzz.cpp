// libFuzzer target: the runner's --memory-image on an arbitrary file: its value is checked as the
// runner checks it before the machine starts, and a file taken is loaded into memory. The first
// byte picks the file's size: the rest of the input as it is, or cut or padded to 64 KiB.
#include <memory>
#include <string>
#include <vector>

#include "runner/arguments.h"
#include "runner/machine_driver.h"
#include "runner/options.h"
#include "fuzz_support.h"
#include "core/machine/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::unique_ptr<Machine> machine = std::make_unique<Machine>();
    Machine& m = *machine;
    static MachineDriver driver(m);
    static const OptionSpec option = [&m] {
        std::vector<OptionSpec> all;
        AddMachineOptions(m, driver, all);
        for (const OptionSpec& candidate : all)
            if (std::string(candidate.name) == "--memory-image") return candidate;
        std::abort();
    }();
    if (size < 1) return 0;
    std::vector<uint8_t> file(data + 1, data + size);
    if (data[0] & 1) file.resize(65536, 0);
    const std::string& path = fuzz_support::WriteInput(m, file.data(), file.size());
    try {
        OptionStep step = option.parse(path);
        if (step() != 0) std::abort(); // a file taken is always loaded
    } catch (const UsageError&) {}
    return 0;
}
