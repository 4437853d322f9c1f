// Where the program finds its firmware and keeps its settings.
#pragma once

#include <string>
#include <vector>

namespace platform {

// What became of a firmware file ("Apple2.rom", "character.rom") at start-up.
enum class RomFile {
    Used,    // read from the file
    Missing, // not found or not readable: the built-in one is used, after the alert
    Refused, // a size not accepted: the built-in one is used, after the alert
};

class File;

// Opens a firmware file (to be read without ever waiting): Used when it is open; Missing when
// it is not there or cannot be read (a directory counts as missing); Refused when something
// else is there (a FIFO, a device). *reason holds why it was not opened, and errno the cause.
RomFile OpenRomFile(File& file, const std::string& path, std::string* reason);

// The directories searched for "Apple2.rom" and "character.rom": the one set by
// SetRomDirectory, else $TARVELIN_ROM_DIR, alone; else the executable's directory, then the
// user data directory.
std::vector<std::string> RomSearchDirectories();
// The first of those that holds either file; the first of them when none does.
std::string RomDirectory();
void SetRomDirectory(const std::string& directory);

// $XDG_DATA_HOME/tarvelin, else ~/.local/share/tarvelin (not created).
std::string UserDataDirectory();

// The executable's directory, from /proc/self/exe.
std::string ExecutableDirectory();

// $XDG_CONFIG_HOME, else ~/.config (not created).
std::string UserSettingsDirectory();

} // namespace platform
