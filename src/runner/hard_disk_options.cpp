// The hard disk's options: an image in each unit of the card in slot 7.
#include <cstdio>
#include <string>
#include <vector>

#include "cards/hard_disk/hard_disk.h"
#include "core/machine/machine.h"
#include "runner/file_reason.h"
#include "runner/options.h"

namespace {

// Unit 0 belongs to --hd1 and unit 1 to --hd2. The file is tested before the card, so an
// unreadable file is reported as such even when slot 7 holds something else. Each failure prints
// its own message and gives status 1.
int LoadUnit(Machine& m, int unit, const std::string& file) {
    const char* option = unit == 0 ? "--hd1" : "--hd2";
    if (std::string reason = CannotRead(file); !reason.empty()) {
        std::fprintf(stderr, "tarvelin-run: %s: cannot open '%s': %s\n", option, file.c_str(),
                     reason.c_str());
        return 1;
    }
    // Looked up when the step runs, so it is the card in the slot at that time; null means there
    // is no hard disk to load into.
    HardDiskCard* card = HardDiskInSlot7(m);
    if (!card) {
        std::fprintf(stderr, "tarvelin-run: %s: slot 7 holds another card, not the hard disk\n",
                     option);
        return 1;
    }
    if (std::string problem = card->Load(unit, file); !problem.empty()) {
        std::fprintf(stderr, "tarvelin-run: %s: left out: '%s': %s\n", option, file.c_str(),
                     problem.c_str());
        return 1;
    }
    return 0;
}

} // namespace

void AddHardDiskOptions(Machine& m, std::vector<OptionSpec>& options) {
    // The lambdas capture unit by value: the loop variable is gone when they run, and each option
    // must keep its own unit.
    for (int unit = 0; unit < HardDiskUnits; unit++)
        options.push_back({unit == 0 ? "--hd1" : "--hd2", "FILE", Stage::AfterBoot,
                           [&m, unit](const std::string& file) {
                               return OptionStep(
                                   [&m, unit, file] { return LoadUnit(m, unit, file); });
                           },
                           unit == 0 ? "put the ProDOS volume FILE (.hdv, .po, .2mg) in unit 1 of "
                                       "the hard disk in slot 7"
                                     : "put the ProDOS volume FILE in unit 2 of the hard disk"});
}
