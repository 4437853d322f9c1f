// tarvelin-run: the machine without a window, driven from the command line.
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "cli/arguments.h"
#include "cli/machine_driver.h"
#include "cli/options.h"
#include "disk/disk.h"
#include "machine/bus.h"
#include "machine/keyboard.h"
#include "machine/processor_thread.h"
#include "video/graphic.h"

namespace {

// The parsed command line. Steps of one stage keep the order in which they were given; the stages
// themselves are run in the order main names them.
struct Steps {
    std::map<Stage, std::vector<OptionStep>> by_stage;
};

void PrintUsage(const std::vector<OptionSpec>& options) {
    std::printf("usage: tarvelin-run [options] [actions]\n");
    for (const auto& option : options) {
        // Name and value name form one left column padded to 22 characters; a longer one pushes
        // its help text to the right.
        std::string left = std::string(option.name) + (option.value_name ? " " : "") +
                           (option.value_name ? option.value_name : "");
        std::printf("  %-22s %s%s\n", left.c_str(),
                    option.stage == Stage::Action ? "(action) " : "", option.help);
    }
}

// Runs no step: it only collects them. Each option's parse is called here, so a value it rejects
// by throwing UsageError ends the program before the machine is set up.
Steps ParseCommandLine(int argc, char** argv, const std::vector<OptionSpec>& options) {
    Steps steps;
    for (int i = 1; i < argc; i++) {
        const OptionSpec* found = nullptr;
        for (const auto& option : options)
            if (std::strcmp(argv[i], option.name) == 0) found = &option;
        if (!found) throw UsageError(std::string("unknown argument: '") + argv[i] + "'");
        std::string value;
        // The next argument is taken as the value whatever it looks like: "--type --reset" types
        // the text "--reset".
        if (found->value_name) {
            if (i + 1 >= argc) throw UsageError(std::string(found->name) + ": missing value");
            value = argv[++i];
        }
        steps.by_stage[found->stage].push_back(found->parse(value));
    }
    return steps;
}

// Stops at the first step with a nonzero status and returns that status. A stage without steps
// gets an empty list from the map and gives 0.
int RunStage(Steps& steps, Stage stage) {
    for (auto& step : steps.by_stage[stage])
        if (int status = step()) return status;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<OptionSpec> options;
    AddMachineOptions(options);
    AddScreenOptions(options);
    AddVideoOptions(options);
    AddDiskOptions(options);
    AddSoundOptions(options);
    AddSessionOptions(options);
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        PrintUsage(options);
        return 0;
    }
    Steps steps;
    try {
        steps = ParseCommandLine(argc, argv, options);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "tarvelin-run: %s\n", error.what());
        return 2;
    }
    // Line buffering lets each line out as it is finished, also into a pipe or file. It has to be
    // set before anything is printed to stdout.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    // From here on a nonzero status skips every later stage, together with the initialisation in
    // front of it, and falls through to the closing work.
    int status = RunStage(steps, Stage::BeforeBoot);
    if (status == 0) {
        InitBus();
        InitKeyboard();
        InitDisk();
        status = RunStage(steps, Stage::AfterBoot);
    }
    if (status == 0) {
        InitCPU();
        InitGraphic();
        InitRunnerSound();
        status = RunStage(steps, Stage::AfterReset);
    }
    if (status == 0) {
        StartProcessorThread();
        status = RunStage(steps, Stage::Action);
    }
    ClearGraphic();
    // The closing calls run whatever the status is, but replace it only while it is 0, so the
    // first failure decides the exit code.
    if (SaveSettingsIfChosen() != 0 && status == 0) status = 1;
    // The images are written back also when an action failed; a lost write fails the run.
    if (ClearDisk() != 0 && status == 0) status = 1;
    if (ClearRunnerSound() != 0 && status == 0) status = 1;
    std::fflush(stdout);
    return status;
}
