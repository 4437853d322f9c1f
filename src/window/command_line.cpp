/*
 * Turns the argument list into a CommandLine in one pass from left to right, and builds the help
 * text. An option with a value takes the argument after it; whatever is not an option is an image
 * for drive 1. List options such as --disk2 append, while single ones such as --rom-dir keep the
 * last value given. The first error throws UsageError, so a caller gets a complete result or none.
 */
#include "window/command_line.h"

#include <cstdlib>

#include "cards/disk_ii/image_kinds.h"
#include "core/video/display_tables.h"

std::string CommandLineUsage() {
    return "usage: tarvelin [options] [IMAGE...]\n"
           "  IMAGE...          disk images (" +
           ImageKindNames() +
           ") for drive 1's list\n"
           "  --disk2 FILE      a disk image for drive 2's list (repeatable)\n"
           "  --hd1 FILE        the ProDOS volume FILE (.hdv, .po, .2mg) in unit 1 of the hard\n"
           "                    disk in slot 7\n"
           "  --hd2 FILE        the ProDOS volume FILE in unit 2 of the hard disk\n"
           "  --rom-dir DIR     directory of Apple2.rom and character.rom\n"
           "  --zoom N          starting size, 1 to 10 (the nearest factor of the zoom table)\n"
           "  --trace FILE      write the trace lines into FILE (else TARVELIN_TRACE's file, "
           "else\n"
           "                    nowhere)\n"
           "  --labels FILE     names for the debugger from a label file of ld65 -Ln\n"
           "  --slot N=NAME     the card NAME (below) in slot N (1-7) for this run, N= empties\n"
           "                    it (repeatable; the slots file keeps its own)\n"
           "  --ram KIB         48 (no language card) or 64 (the language card in slot 0) for\n"
           "                    this run\n"
           "  --version         the program's version\n"
           "  --help            this text\n" +
           ImageKindsHelp() + CardsHelp();
}

int NearestZoomLevel(int factor) {
    // The strict comparison keeps the earlier level on a tie, which is the smaller factor as long
    // as ZoomTab ascends.
    int best = 0;
    for (int level = 1; level < 9; level++)
        if (std::abs(ZoomTab[level] - factor) < std::abs(ZoomTab[best] - factor)) best = level;
    return best;
}

namespace {
int ParseZoom(const std::string& value) {
    char* end = nullptr;
    long factor = std::strtol(value.c_str(), &end, 10);
    // strtol leaves end at the first character it did not use, so "2x" is refused for its rest. An
    // empty value would pass that test and has its own. A number too large for long comes back as
    // the type's limit, which the range check refuses.
    if (value.empty() || *end != '\0' || factor < 1 || factor > 10)
        throw UsageError{"--zoom: not a factor from 1 to 10: '" + value + "'"};
    return NearestZoomLevel(static_cast<int>(factor));
}

// --slot N=NAME or --ram KIB into the run's choices.
void Choose(RunChoices& cards, const std::string& option, const std::string& value) {
    // Both calls give an empty string on success, otherwise the problem's text.
    std::string problem = option == "--slot" ? cards.ChooseSlot(value) : cards.ChooseRam(value);
    if (!problem.empty()) throw UsageError{option + ": " + problem + ": '" + value + "'"};
}
} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    for (size_t i = 0; i < arguments.size(); i++) {
        const std::string& argument = arguments[i];
        // Moves i on to the value, so a branch may call it once only. The value is taken as it
        // stands: "--trace --help" traces into a file named --help.
        auto value = [&]() -> std::string {
            if (i + 1 >= arguments.size()) throw UsageError{argument + ": missing value"};
            return arguments[++i];
        };
        // The test for a leading dash comes after the known names, so it catches just the options
        // that none of them matched; a lone "-" is too short for it and counts as an image. For
        // the hard disks the comparison itself is the index: --hd1 gives 0 and --hd2 gives 1.
        if (argument == "--help" || argument == "-h")
            line.help = true;
        else if (argument == "--version")
            line.version = true;
        else if (argument == "--disk2")
            line.drive2.push_back(value());
        else if (argument == "--hd1" || argument == "--hd2")
            line.hard_disk[argument == "--hd2"] = value();
        else if (argument == "--rom-dir")
            line.rom_dir = value();
        else if (argument == "--trace")
            line.trace_file = value();
        else if (argument == "--labels")
            line.labels.push_back(value());
        else if (argument == "--zoom")
            line.zoom_level = ParseZoom(value());
        else if (argument == "--slot" || argument == "--ram")
            Choose(line.cards, argument, value());
        else if (argument.size() > 1 && argument[0] == '-')
            throw UsageError{"unknown option: '" + argument + "'"};
        else
            line.drive1.push_back(argument);
    }
    return line;
}
