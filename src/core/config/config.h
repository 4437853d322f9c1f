// The settings file: nine settings as 21 raw little-endian bytes in the user settings directory.
#pragma once

struct Machine;

#include <cstdint>
#include <string>

// Full path of the settings file.
std::string ConfigPath();

// Before the machine starts. The slot layout of the slots file is installed (config/slots_file.h);
// then 0 when the file was read; the settings keep their values when it is not: 1 when there is
// no file, 2 when the file there cannot be read (not a regular file, too long: alerted).
int32_t LoadConfig(Machine& m);
// 0 when written, and the slots file with it (the settings directory is created, mode 700, when
// missing); 1 when either could not be written (alerted).
int32_t SaveConfig(Machine& m);
