// The settings file: nine settings as 21 raw little-endian bytes in the user settings directory.
#pragma once

struct Machine;

#include <cstdint>
#include <string>

// Full path of the settings file.
std::string ConfigPath();

// Before the machine starts. The slot layout of the slots file is installed (config/slots_file.h);
// then 0 when the file was read, 1 when it could not be opened (the settings keep their values).
int32_t LoadConfig(Machine& m);
// 0 when written, and the slots file with it; 1 when either could not be written.
int32_t SaveConfig(Machine& m);
