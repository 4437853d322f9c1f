// Options and actions of frozen sessions and the settings file.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/machine_driver.h"
#include "cli/options.h"
#include "config/config.h"
#include "machine/processor_thread.h"
#include "session/session.h"
#include "video/graphic.h"

namespace {

// Set when the --settings step runs; without it the settings file is neither read nor written by
// these functions.
bool settingsChosen = false;

int Freeze(const std::string& path) {
    // The processor is switched off while the state is written, and on again even if that failed,
    // so that later work finds it running.
    SwitchCPU(false);
    std::printf("Gel >>>%s\n", path.c_str());
    int failed = Gel(path);
    SwitchCPU(true);
    return failed ? 1 : 0;
}

int Unfreeze(const std::string& path) {
    SwitchCPU(false);
    std::printf("DeGel >>>%s\n", path.c_str());
    int failed = Degel(path);
    // The restored cycle count may lie far from the old one. The next periodic time has to be set
    // anew before the processor runs again, or it would still refer to the old count.
    RestartPeriodicSteps();
    SwitchCPU(true);
    GraphicModeUpdate(); // the restored screen is redrawn whole
    return failed ? 1 : 0;
}

} // namespace

void AddSessionOptions(std::vector<OptionSpec>& options) {
    options.push_back(
        ValueAction("--freeze", "FILE", Freeze, "freeze the machine into the session file FILE"));
    options.push_back(ValueAction("--unfreeze", "FILE", Unfreeze,
                                  "restore the machine from the session file FILE"));
    options.push_back({"--settings", nullptr, Stage::BeforeBoot,
                       [](const std::string&) {
                           return Effect([] {
                               settingsChosen = true;
                               // The result is dropped: a settings file that does not exist yet
                               // does not stop the run.
                               LoadConfig();
                           });
                       },
                       "read the user's settings file at start and write it at the end"});
}

int SaveSettingsIfChosen() {
    return settingsChosen ? SaveConfig() : 0;
}
