// libFuzzer target: the runner's command line. The input is split at NUL bytes into arguments;
// each is looked up among the runner's options and its value parsed, as the runner does before
// it starts the machine. A bad value is a usage error, never a crash. The steps are not run.
#include <memory>
#include <string>
#include <vector>

#include "core/machine/machine.h"
#include "fuzz_support.h"
#include "runner/arguments.h"
#include "runner/machine_driver.h"
#include "runner/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::unique_ptr<Machine> machine = std::make_unique<Machine>();
    Machine& m = *machine;
    static MachineDriver driver(m);
    static std::vector<OptionSpec> options = [&m] {
        std::vector<OptionSpec> all;
        AddMachineOptions(m, driver, all);
        AddScreenOptions(m, driver, all);
        AddVideoOptions(m, driver, all);
        AddDiskOptions(m, all);
        AddSoundOptions(m, all);
        AddSessionOptions(m, driver, all);
        return all;
    }();
    fuzz_support::WriteInput(m, nullptr, 0); // quiet
    std::vector<std::string> args = fuzz_support::SplitArguments(data, size);
    for (size_t i = 0; i < args.size(); i++) {
        for (const OptionSpec& option : options) {
            if (args[i] != option.name) continue;
            std::string value = option.value_name && i + 1 < args.size() ? args[++i] : "";
            try {
                option.parse(value);
            } catch (const UsageError&) {}
            break;
        }
    }
    return 0;
}
