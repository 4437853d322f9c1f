/*
 * Finds the byte behind an address in the bank asked for, to read or change it directly. Where the
 * card gives no cell for the address, both directions fall back to the processor's view.
 */
#include "core/debugger/memory_view.h"

#include "core/machine/card.h"
#include "core/machine/machine.h"
#include "core/machine/memory.h"

namespace {

// The cell of a bank of the card in slot 0 at $D000-$FFFF, or null.
uint8_t* CardCell(const Machine& m, MemoryBank bank, uint16_t address) {
    Card* card = m.cards.card[0].get();
    if (!card || (bank != MemoryBank::CardBank1 && bank != MemoryBank::CardBank2)) return nullptr;
    return card->BankCell(bank == MemoryBank::CardBank1 ? 1 : 2, address);
}

} // namespace

uint8_t PeekBank(const Machine& m, MemoryBank bank, uint16_t address) {
    if (bank == MemoryBank::Rom && address >= 0xC000) return m.memory.rom[address - 0xC000];
    if (const uint8_t* cell = CardCell(m, bank, address)) return *cell;
    return ReadMemory(m, address);
}

bool PokeBank(Machine& m, MemoryBank bank, uint16_t address, uint8_t value) {
    if (bank == MemoryBank::Rom && address >= 0xC000) return false;
    uint8_t* cell = CardCell(m, bank, address);
    if (!cell && address >= 0xC000 && address < 0xD000) return false; // the I/O space
    // A page without a readRam pointer has no byte to change, and the poke fails.
    if (!cell && m.memory.readRam[address >> 8])
        cell = m.memory.readRam[address >> 8] + (address & 0xFF);
    if (!cell) return false;
    *cell = value;
    if (address < 0xC000) m.RefMem[address] |= 1;
    return true;
}

uint8_t WrittenByte(const Machine& m, uint16_t address) {
    // One pointer for each 256-byte page: $D123 is offset $23 in page $D1. Without a pointer the
    // read view is used.
    const uint8_t* target = m.memory.target[address >> 8];
    return target ? target[address & 0xFF] : ReadMemory(m, address);
}
