// libFuzzer target: LoadConfig on an arbitrary settings file, then SaveConfig over it.
#include <cstdlib>
#include <memory>
#include <string>

#include "core/config/config.h"
#include "core/machine/machine.h"
#include "core/platform/safe_file.h"
#include "fuzz_support.h"

// Stores the input as the settings file, loads it into a machine and saves the settings over it.
// The directory and the machine are static, so they are made once and serve every later input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::string directory = [] {
        std::string made = fuzz_support::ScratchDirectory("config-fuzz");
        // Set before the first ConfigPath call, to point the settings at the scratch directory.
        setenv("XDG_CONFIG_HOME", made.c_str(), 1);
        return made;
    }();
    static const std::unique_ptr<Machine> machine = std::make_unique<Machine>();
    Machine& m = *machine;
    fuzz_support::WriteInput(m, nullptr, 0); // quiet
    std::string path = ConfigPath();
    // A failed write aborts, since LoadConfig would otherwise not be reading this input.
    if (!platform::ReplaceFileContent(path, data, size, nullptr)) std::abort();
    LoadConfig(m);
    SaveConfig(m);
    return 0;
}
