// Where the program finds its firmware and keeps its settings.
#pragma once

#include <string>

namespace platform {

// The directory that holds "Apple2.rom" and "character.rom": the one set by SetRomDirectory,
// else $TARVELIN_ROM_DIR, else the executable's directory.
std::string RomDirectory();
void SetRomDirectory(const std::string& directory);

// The executable's directory, from /proc/self/exe.
std::string ExecutableDirectory();

// $XDG_CONFIG_HOME, else ~/.config (not created).
std::string UserSettingsDirectory();

} // namespace platform
