// libFuzzer target: LoadConfig on an arbitrary settings file, then SaveConfig over it.
#include <cstdlib>
#include <memory>
#include <string>

#include "core/config/config.h"
#include "core/machine/machine.h"
#include "core/platform/safe_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::string directory = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/config-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
        return pattern;
    }();
    static const std::unique_ptr<Machine> machine = std::make_unique<Machine>();
    Machine& m = *machine;
    fuzz_support::WriteInput(m, nullptr, 0); // silences the trace lines
    std::string path = ConfigPath();
    if (!platform::ReplaceFileContent(path, data, size, nullptr)) std::abort();
    LoadConfig(m);
    SaveConfig(m);
    return 0;
}
