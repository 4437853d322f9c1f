#include "core/debugger/memory_view.h"

#include "core/machine/machine.h"

namespace {

// The card's RAM cell of an address at $D000-$FFFF; page 1 holds $D000 bank 1. The bank read
// from now lives in MEM, the others in RAMLan.
// (M is Machine or const Machine: the cell is writable when the machine is.)
template <typename M> auto CardCell(M& m, int page, uint16_t address) -> decltype(&m.MEM[0]) {
    if (m.lc.IOLanRead && (address >= 0xE000 || page == m.lc.IOLanPage)) return &m.MEM[address];
    if (address >= 0xE000) return &m.lc.RAMLan[address - 0xC000];
    return &m.lc.RAMLan[(page ? 0x1000 : 0) + (address & 0x0FFF)];
}

int PageOf(MemoryBank bank) {
    return bank == MemoryBank::CardBank1 ? 1 : 0;
}

bool IsCardBank(MemoryBank bank) {
    return bank == MemoryBank::CardBank1 || bank == MemoryBank::CardBank2;
}

} // namespace

uint8_t PeekBank(const Machine& m, MemoryBank bank, uint16_t address) {
    if (bank == MemoryBank::Rom && address >= 0xC000) return m.ROM[address - 0xC000];
    if (IsCardBank(bank) && address >= 0xD000) return *CardCell(m, PageOf(bank), address);
    return m.MEM[address];
}

bool PokeBank(Machine& m, MemoryBank bank, uint16_t address, uint8_t value) {
    if (address < 0xC000) {
        m.MEM[address] = value;
        m.RefMem[address] |= 1;
        return true;
    }
    if (address < 0xD000 || bank == MemoryBank::Rom) return false;
    if (bank == MemoryBank::Processor) {
        if (!m.lc.IOLanRead) return false; // the ROM
        bank = m.lc.IOLanPage ? MemoryBank::CardBank1 : MemoryBank::CardBank2;
    }
    *CardCell(m, PageOf(bank), address) = value;
    return true;
}

uint8_t WrittenByte(const Machine& m, uint16_t address) {
    if (address < 0xD000 || !m.lc.IOLanWrite) return m.MEM[address];
    return *CardCell(m, m.lc.IOLanPage, address);
}
