// The 64 KiB address space as the processor reads it, and the bus that routes I/O and writes.
#pragma once

#include <cstdint>
#include <string>

#include "core/platform/places.h"

struct Machine;

using IOReadHandler = uint8_t (*)(Machine& m, uint8_t low);
using IOWriteHandler = void (*)(Machine& m, uint8_t low, uint8_t value);

// ReadBus and WriteBus, the reads and writes of the bus, are inline in machine/machine.h.

// A write to a page whose writes have more to do: the screen's pages (the beam catches up and
// the cell is marked), the I/O handlers and the slots' space, or nothing (ROM).
void WriteBusSlow(Machine& m, uint16_t address, uint8_t value);

// The byte the video scanner fetches in the current cycle, which a read of an address that
// drives nothing returns (video/video_scanner.cpp).
uint8_t FloatingBus(Machine& m);

void SetIOHooks(Machine& m, int slot, IOWriteHandler write, IOReadHandler read);

// Loads "Apple2.rom" (20480, 16384 or 12288 bytes) and puts memory in its power-on state.
// A missing file, or one of another size, gets an alert and the built-in firmware instead;
// *problem, when given, then says why (the directories searched, or the size), and the caller
// tells of a missing file (else a notice does).
platform::RomFile InitBus(Machine& m, std::string* problem = nullptr);
inline constexpr const char* MissingFirmwareNotice = "'Apple2.rom' not found!";
// Power-on memory: RAM cleared, the loaded image's ROM, every card's memory in its power-on state.
void InitMem(Machine& m);
