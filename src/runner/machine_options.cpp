// Options and actions of the processor and memory.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/machine/bus.h"
#include "core/machine/cpu.h"
#include "core/machine/description.h"
#include "core/machine/machine.h"
#include "core/machine/memory.h"
#include "core/machine/processor_thread.h"
#include "core/platform/alert.h"
#include "core/platform/files.h"
#include "core/platform/places.h"
#include "runner/arguments.h"
#include "runner/machine_driver.h"
#include "runner/options.h"

namespace {

// A memory image replaces everything the firmware would have put in memory.
bool memoryImageChosen = false;

// The cards and RAM of the command line, each chosen once.
RunChoices runChoices;

// --slot and --ram: the choice is checked against those made before it, and applied alone.
OptionSpec RunChoice(Machine& m, const char* name, const char* value_name,
                     std::string (RunChoices::*choose)(const std::string&), const char* help) {
    // The stage at which the effect is applied; the check below happens already when the option's
    // value is handled, so a bad choice throws before any card is touched by it.
    return {name, value_name, Stage::Cards,
            [&m, name, choose](const std::string& value) {
                // runChoices gathers the choices of all --slot and --ram options, which lets a new
                // one be refused because of an earlier one.
                std::string problem = (runChoices.*choose)(value);
                if (!problem.empty())
                    throw UsageError(std::string(name) + ": " + problem + ": '" + value + "'");
                // A fresh object takes this value alone, so that the effect does not apply the
                // other options' choices again. Its result needs no test, as the same value has
                // just been accepted. The effect keeps its own copy, since this one ends with the
                // handler.
                RunChoices one;
                (one.*choose)(value);
                return Effect([&m, one] { ApplyRunChoices(m, one); });
            },
            help};
}

// The file is read and checked here, when the option is handled, and copied into the machine only
// when the returned step runs. The step shares ownership of the buffer, which keeps the bytes
// alive until then without copying 64 KiB along with the step.
OptionStep LoadMemoryImage(Machine& m, const std::string& path) {
    // Set when the option is handled, well before the image is loaded, because
    // ReportFirmwareProblem consults it.
    memoryImageChosen = true;
    auto image = std::make_shared<std::vector<uint8_t>>();
    std::string problem = platform::ReadWholeRegularFile(path, 65536, image.get());
    // A file that reads without a problem can still be too short: one of 100 bytes is refused with
    // "(100 bytes)" as the reason.
    if (problem.empty() && image->size() != 65536)
        problem = std::to_string(image->size()) + " bytes";
    if (!problem.empty())
        throw UsageError("--memory-image: not a readable 64 KiB file: '" + path + "' (" + problem +
                         ")");
    return [&m, image] {
        LoadFlatImage(m, image->data());
        return 0;
    };
}

// RunFor tests for the trap before it runs anything, so a processor already trapped reports 0
// cycles. Otherwise the count is taken where the run ended, which may include some turns of the
// trap's own loop. Reaching the timeout gives status 1.
int UntilTrap(Machine& m, MachineDriver& driver) {
    int64_t start = m.clock.EmulatedCycles.load();
    bool trapped = driver.RunFor(driver.TimeoutCycles(), IsTrapped);
    int64_t cycles = m.clock.EmulatedCycles.load() - start;
    if (!trapped) {
        std::printf("no trap after %" PRId64 " cycles\n", cycles);
        return 1;
    }
    std::printf("trap at $%04X after %" PRId64 " cycles\n", m.cpu.PC, cycles);
    return 0;
}

// The argument is an absolute cycle count, and RunFor wants a distance. At count 5000, N=8000 runs
// 3000 more; N=3000 gives -2000, for which RunFor returns at once without running. Either way the
// status is 0.
int WaitCycles(Machine& m, MachineDriver& driver, int64_t cycles) {
    driver.RunFor(cycles - m.clock.EmulatedCycles.load());
    return 0;
}

// Monitor style: the address, then up to 8 bytes; lines after the first start at a multiple of 8.
// The I/O page shows the bytes stored there: reading its soft switches would change the machine.
int Peek(Machine& m, uint16_t first, uint16_t last) {
    // The address is an int so that it can pass $FFFF and end the loop; 16 bits would wrap to 0
    // and go on for ever. The inner loop prints before it tests, or a line starting at a multiple
    // of 8 would stay empty. For $0303 to $0309, the first line holds the 5 bytes up to $0307 and
    // the second starts at $0308 with 2.
    for (int address = first; address <= last;) {
        std::printf("%04X-", address);
        do
            std::printf(" %02X", ReadMemory(m, static_cast<uint16_t>(address)));
        while (++address <= last && address % 8 != 0);
        std::printf("\n");
    }
    return 0;
}

// Without a dot the whole text is the address and the range is that one byte. "300.30F" gives
// $0300 to $030F, both included. Errors throw here, before the action exists.
OptionStep ParsePeek(Machine& m, const std::string& range) {
    size_t dot = range.find('.');
    uint16_t first = ParseAddress("--peek", range.substr(0, dot));
    uint16_t last =
        dot == std::string::npos ? first : ParseAddress("--peek", range.substr(dot + 1));
    if (last < first) throw UsageError("--peek: the range ends before it starts: '" + range + "'");
    return [&m, first, last] { return Peek(m, first, last); };
}

} // namespace

// Also prints the register line of a breakpoint's report, so a change of format shows in both. The
// constant 0 lets it serve directly as the action of --regs.
int PrintRegisters(Machine& m) {
    std::printf("PC=%04X A=%02X X=%02X Y=%02X SP=%02X P=%02X cycles=%" PRId64 "\n", m.cpu.PC,
                m.cpu.A, m.cpu.X, m.cpu.Y, m.cpu.SP, m.cpu.P, m.clock.EmulatedCycles.load());
    return 0;
}

// A missing file does not fail the run, while a refused one does unless --memory-image was given,
// since the image overwrites what the firmware would have left in memory. This counts on the
// command line having been handled before the call.
void ReportFirmwareProblem(const std::string& problem, bool refused) {
    // A file refused has had its alert (its size and the sizes accepted) and fails the run;
    // without the file the built-in firmware runs, and the directories searched are named.
    if (!refused) {
        platform::ShowNotice(MissingFirmwareNotice);
        std::fprintf(stderr, "tarvelin-run: %s\n", problem.c_str());
    } else if (!memoryImageChosen)
        FailLater();
}

void AddMachineOptions(Machine& m, MachineDriver& driver, std::vector<OptionSpec>& options) {
    // Has to act before the boot, which looks for the firmware in this directory.
    options.push_back(
        {"--rom-dir", "DIR", Stage::BeforeBoot,
         [](const std::string& dir) { return Effect([dir] { platform::SetRomDirectory(dir); }); },
         "directory of Apple2.rom and character.rom"});
    options.push_back(RunChoice(m, "--slot", "N=NAME", &RunChoices::ChooseSlot,
                                "put the card NAME (below) in slot N (1-7) for this run, N= "
                                "empties it (repeatable; the slots file keeps its own)"));
    options.push_back(RunChoice(m, "--ram", "KIB", &RunChoices::ChooseRam,
                                "48 (no language card) or 64 (the language card in slot 0) for "
                                "this run"));
    options.push_back({"--memory-image", "FILE", Stage::AfterBoot,
                       [&m](const std::string& path) { return LoadMemoryImage(m, path); },
                       "copy a 64 KiB file into memory after the firmware is loaded"});
    // A reset loads the program counter from its vector, so setting it any earlier would be
    // undone.
    options.push_back({"--pc", "ADDR", Stage::AfterReset,
                       [&m](const std::string& v) {
                           uint16_t pc = ParseAddress("--pc", v);
                           return Effect([&m, pc] { m.cpu.PC = pc; });
                       },
                       "start the processor at ADDR instead of the reset vector"});
    options.push_back({"--speed", "KHZ", Stage::AfterBoot,
                       [&m](const std::string& v) {
                           // The accepted range is far within 32 bits, so the cast loses nothing.
                           auto speed = static_cast<int32_t>(ParseInteger("--speed", v, 1, 8000));
                           return Effect([&m, speed] { SetSpeed(m, speed); });
                       },
                       "processor clock in kHz (1-8000)"});
    options.push_back({"--65c02", nullptr, Stage::AfterBoot,
                       [&m](const std::string&) { return Effect([&m] { m.cpu.CMOS.store(1); }); },
                       "enable the 65C02 instructions"});
    options.push_back(
        {"--unthrottled", nullptr, Stage::AfterBoot,
         [&m](const std::string&) { return Effect([&m] { m.clock.Pacing.store(false); }); },
         "run slices back to back, without pacing to real time"});
    // This limit bounds --step and --until-trap, which pass TimeoutCycles to RunFor; --run and
    // --wait-cycles go by their own length. The driver keeps whole milliseconds, so 0.0005 becomes
    // 0.
    options.push_back({"--timeout", "SECONDS", Stage::BeforeBoot,
                       [&driver](const std::string& v) {
                           double seconds = ParseSeconds("--timeout", v);
                           return Effect([&driver, seconds] { driver.SetTimeoutSeconds(seconds); });
                       },
                       "limit of every wait, in emulated seconds (default 60)"});
    options.push_back({"--run", "SECONDS", Stage::Action,
                       [&driver](const std::string& v) {
                           double seconds = ParseSeconds("--run", v);
                           return Effect([&driver, seconds] {
                               // The cycles in a second are asked for when the action runs, so the
                               // speed in force then counts. With 1,000,000 cycles in a second,
                               // 0.5 runs 500,000.
                               driver.RunFor(std::llround(
                                   seconds * static_cast<double>(driver.CyclesPerSecond())));
                           });
                       },
                       "run SECONDS of emulated time"});
    options.push_back({"--wait-cycles", "N", Stage::Action,
                       [&m, &driver](const std::string& v) {
                           // WaitCycles subtracts the current count and RunFor adds it back, so
                           // the target is N itself.
                           int64_t cycles = ParseInteger("--wait-cycles", v, 0, INT64_MAX / 2);
                           return OptionStep(
                               [&m, &driver, cycles] { return WaitCycles(m, driver, cycles); });
                       },
                       "run until the cycle count (--regs) reaches N, at the end of a slice"});
    options.push_back({"--peek", "ADDR[.ADDR]", Stage::Action,
                       [&m](const std::string& range) { return ParsePeek(m, range); },
                       "print memory as the processor reads it, 8 bytes a line, monitor style"});
    options.push_back(
        {"--hold-every-refresh", nullptr, Stage::BeforeBoot,
         [&driver](const std::string&) {
             // Only sets a flag in the driver, for the periodic video step to consult.
             return Effect([&driver] { driver.HoldForPeriodicSteps(); });
         },
         "refresh in full every 20 ms, the processor held (slower; same screens and files)"});
    options.push_back(PlainAction(
        "--until-trap", [&m, &driver] { return UntilTrap(m, driver); },
        "run until the processor jumps or branches to itself"));
    options.push_back(PlainAction(
        "--regs", [&m] { return PrintRegisters(m); }, "print the registers and the cycle count"));
}
