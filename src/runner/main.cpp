// tarvelin-run: the machine without a window, driven from the command line.
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

#include "cards/disk_ii/image_kinds.h"
#include "core/machine/description.h"
#include "core/machine/machine.h"
#include "core/machine/machine_life.h"
#include "core/platform/alert.h"
#include "core/platform/sound_player.h"
#include "core/platform/version.h"
#include "runner/arguments.h"
#include "runner/machine_driver.h"
#include "runner/options.h"

namespace {

// The parsed steps, grouped by the stage they belong to. Within a stage they keep the order of the
// command line; across stages the order in which main runs the stages wins. With "--screenshot
// a.png --display-model 2" the model is set first, because AfterBoot comes before Action.
struct Steps {
    std::map<Stage, std::vector<OptionStep>> by_stage;
};

void PrintUsage(const std::vector<OptionSpec>& options, FILE* out) {
    std::fprintf(out, "usage: tarvelin-run [options] [actions]\n");
    for (const auto& option : options) {
        // A flag has a null value_name, and building a string from null is undefined, hence both
        // tests.
        std::string left = std::string(option.name) + (option.value_name ? " " : "") +
                           (option.value_name ? option.value_name : "");
        std::fprintf(out, "  %-22s %s%s\n", left.c_str(),
                     option.stage == Stage::Action ? "(action) " : "", option.help);
    }
    std::fprintf(out, "  %-22s %s\n", "--help, -h", "this text");
    std::fprintf(out, "  %-22s %s\n", "--version", "the program's version");
    std::fputs(ImageKindsHelp().c_str(), out);
    std::fputs(CardsHelp().c_str(), out);
    std::fprintf(
        out, "environment:\n"
             "  TARVELIN_ROM_DIR       directory of Apple2.rom and character.rom when --rom-dir\n"
             "                         is not given (else the executable's directory)\n"
             "  XDG_CONFIG_HOME        directory of the settings file of --settings\n"
             "                         (else ~/.config)\n"
             "  TARVELIN_TRACE         file of the trace lines when --trace is not given\n"
             "exit status:\n"
             "  0                      every action did what it says\n"
             "  1                      an action or a file failed\n"
             "  2                      a usage error\n"
             "  3                      a breakpoint stopped the run (--break)\n");
}

// Matches the whole name, so "--tape" does not find "--tape-out". The pointer leads into the
// vector and dangles if an option is added afterwards.
const OptionSpec* FindOption(const char* name, const std::vector<OptionSpec>& options) {
    for (const auto& option : options)
        if (std::strcmp(name, option.name) == 0) return &option;
    return nullptr;
}

// Whether one of the names is on the line where it is not the value of an option.
bool FlagAsked(std::initializer_list<const char*> names, int argc, char** argv,
               const std::vector<OptionSpec>& options) {
    for (int i = 1; i < argc; i++) {
        for (const char* name : names)
            if (std::strcmp(argv[i], name) == 0) return true;
        const OptionSpec* option = FindOption(argv[i], options);
        // Steps over the option's value, so "--type --help" types the text "--help" and does not
        // ask for the usage. An unknown argument is passed over alone; ParseCommandLine complains
        // about it later.
        if (option && option->value_name) i++;
    }
    return false;
}

// Calls parse for each option but runs no step, so a usage error anywhere on the line is found
// before the machine starts. Some parse functions also set flags, such as the one behind
// SoundConsumed, which main reads before the steps have run.
Steps ParseCommandLine(int argc, char** argv, const std::vector<OptionSpec>& options) {
    Steps steps;
    for (int i = 1; i < argc; i++) {
        const OptionSpec* found = FindOption(argv[i], options);
        if (!found) throw UsageError(std::string("unknown argument: '") + argv[i] + "'");
        std::string value;
        if (found->value_name) {
            if (i + 1 >= argc) throw UsageError(std::string(found->name) + ": missing value");
            // The next argument is taken as the value whatever it looks like, even when it begins
            // with dashes.
            value = argv[++i];
        }
        steps.by_stage[found->stage].push_back(found->parse(value));
    }
    return steps;
}

// Runs the steps of one stage in order and stops at the first status that is not 0. A stage
// without options gets an empty list from the map and yields 0.
int RunStage(Steps& steps, Stage stage) {
    for (auto& step : steps.by_stage[stage])
        if (int status = step()) return status;
    return 0;
}

// An alert is one line on standard error: what failed, the file and the reason.
void PrintAlert(const std::string&, const std::string& text, const std::string&) {
    std::fprintf(stderr, "tarvelin-run: %s\n", text.c_str());
}

} // namespace

int main(int argc, char** argv) {
    // The handlers are set before the machine is built, so an alert raised from then on is already
    // printed as a line on standard error.
    platform::SetAlertHandler(PrintAlert);
    platform::SetNoticeHandler([](const std::string& text) { PrintAlert("", text, ""); });
    auto machine = std::make_unique<Machine>();
    Machine& m = *machine;
    m.game.JoyMode.store(GamePort::Unplugged); // the runner has no paddles or buttons
    // The steps hold references to the machine and the driver. Both are declared before the steps
    // and so are destroyed after them.
    MachineDriver driver(m);
    std::vector<OptionSpec> options;
    // Comes first because it also sends the trace lines nowhere until a file is chosen.
    AddTraceOptions(options);
    AddMachineOptions(m, driver, options);
    AddScreenOptions(m, driver, options);
    AddVideoOptions(m, driver, options);
    AddDiskOptions(m, options);
    AddHardDiskOptions(m, options);
    AddSoundOptions(m, options);
    AddSessionOptions(m, driver, options);
    AddDebugOptions(m, driver, options);
    // Asked before the line is parsed, so "--bogus --help" prints the help and ends with 0.
    // Neither --help nor --version is in options, and ParseCommandLine would reject them as
    // unknown.
    if (FlagAsked({"--help", "-h"}, argc, argv, options)) {
        PrintUsage(options, stdout);
        return 0;
    }
    if (FlagAsked({"--version"}, argc, argv, options)) {
        std::printf("tarvelin-run %s\n", TarvelinVersion);
        return 0;
    }
    // Nothing to do is a usage error, not a silent success.
    if (argc < 2) {
        PrintUsage(options, stderr);
        return 2;
    }
    Steps steps;
    try {
        steps = ParseCommandLine(argc, argv, options);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "tarvelin-run: %s (try --help)\n", error.what());
        return 2;
    }
    // Line buffering lets each finished line out at once, also when standard output is a pipe or a
    // file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    // Does nothing when --trace was parsed; its step then opens the file in the Setup stage. From
    // here on a failure skips the remaining stages but still reaches the closing calls at the end.
    int status = ChooseTraceFromEnvironment();
    if (status == 0) status = RunStage(steps, Stage::Setup);
    if (status == 0) status = RunStage(steps, Stage::BeforeBoot);
    if (status == 0) status = RunStage(steps, Stage::Cards);
    if (status == 0) {
        platform::SetVirtualSoundPlayer(true);
        MachineStart start;
        // Both callbacks capture start by reference, because they read its firmware and characters
        // results when they are called, not as they stand here.
        start.after_devices = [&] {
            if (start.firmware != platform::RomFile::Used)
                ReportFirmwareProblem(start.firmware_problem,
                                      start.firmware == platform::RomFile::Refused);
            return RunStage(steps, Stage::AfterBoot);
        };
        start.after_reset = [&] {
            // A character file refused has had its alert, which names the file and the reason.
            if (start.characters == platform::RomFile::Refused) FailLater();
            return RunStage(steps, Stage::AfterReset);
        };
        // Must be set before StartMachine. The --record step runs inside that call, at AfterReset,
        // so the answer comes from a flag set during parsing.
        start.sound = SoundConsumed();
        status = StartMachine(m, start);
    }
    if (status == 0) {
        driver.Start();
        status = driver.RunActions([&] { return RunStage(steps, Stage::Action); });
    }
    // The emulation thread ends between slices, before the machine is taken apart.
    driver.Stop();
    // In these closing lines the call stands left of &&, so it is made even when the run has
    // already failed; swapping the operands would skip it. The first status is kept: a run that
    // ended with 3 still returns 3 when the settings cannot be written.
    if (SaveSettingsIfChosen(m) != 0 && status == 0) status = 1;
    // The images are written back also when an action failed; a lost write fails the run.
    // A failed write-back or recording has had its alert, naming the file and the reason.
    if (StopMachine(m) != 0 && status == 0) status = 1;
    if (CloseExecutionTrace() != 0 && status == 0) status = 1;
    // Read after StopMachine, so that a failure noted while the machine is closed counts too.
    if (FailedLater() && status == 0) status = 1;
    // The trace file is closed last, so that the calls above can still write trace lines.
    if (CloseTraceFile() != 0 && status == 0) status = 1;
    std::fflush(stdout);
    return status;
}
