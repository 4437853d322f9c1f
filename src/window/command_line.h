// The desktop program's command line.
#pragma once

#include <string>
#include <vector>

#include "core/machine/description.h"

struct CommandLine {
    std::vector<std::string> drive1; // images for drive 1's list, in order
    std::vector<std::string> drive2; // --disk2, repeatable
    std::string hard_disk[2];        // --hd1, --hd2: the volumes of the hard disk's units
    std::string rom_dir;             // --rom-dir
    std::string trace_file;          // --trace
    std::vector<std::string> labels; // --labels, repeatable
    int zoom_level = -1;             // index into the zoom table, from --zoom; -1: none
    RunChoices cards;                // --slot (repeatable) and --ram: this run's cards and RAM
    bool help = false;
    bool version = false; // --version
};

// Throws UsageError (with the message for standard error) on a bad command line.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The index of the zoom table's factor nearest to factor 1..10 (the smaller one on a tie).
int NearestZoomLevel(int factor);

// The text of --help, and of a usage error after its message.
std::string CommandLineUsage();

struct UsageError {
    std::string message;
};
