// Memory as the debugger shows and edits it: as the processor reads it now, or one bank of the
// language card, or the ROM. Nothing is read through the I/O handlers.
#pragma once

#include <cstdint>

struct Machine;

enum class MemoryBank : uint8_t {
    Processor, // what the processor reads now (the I/O page as stored)
    CardBank1, // the language card's RAM with $D000 bank 1 ($C088-$C08B)
    CardBank2, // the same with bank 2 ($C080-$C083)
    Rom,       // $C000-$FFFF of the firmware image
};

uint8_t PeekBank(const Machine& m, MemoryBank bank, uint16_t address);
// False, and nothing changed, where the bank has no RAM at the address (ROM, the I/O page).
bool PokeBank(Machine& m, MemoryBank bank, uint16_t address, uint8_t value);
// The byte a write to address left where it went (RAM, the language card's bank written).
uint8_t WrittenByte(const Machine& m, uint16_t address);
