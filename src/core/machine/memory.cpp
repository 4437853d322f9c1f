/*
 * Fills the page tables that bus reads and writes go through. The mapping functions give each page
 * a plain pointer and a matching integer base, and the two must change together. MapMemory lays
 * out the whole address space with them; MapCardBanks puts the image's ROM back at $D000-$FFFF and
 * then lets the cards map over it.
 */
#include "core/machine/memory.h"

#include <cassert>
#include <cstring>

#include "core/machine/card.h"
#include "core/machine/machine.h"

namespace {
// The interpreter counts on it: an address's low byte is that of the byte's place in memory.
void ExpectPageAligned(const uint8_t* page) {
    assert((reinterpret_cast<uintptr_t>(page) & 0xFF) == 0 && "a page mapped unaligned");
    (void)page;
}
} // namespace

void MapRomReads(Memory& memory, int first, int count, const uint8_t* rom) {
    ExpectPageAligned(rom);
    for (int i = 0; i < count; i++) {
        memory.read[first + i] = rom + 0x100 * i;
        memory.readRam[first + i] = nullptr;
        // The same base serves the whole run of pages: with first $D0 and rom + $1000 passed in,
        // address $D123 gives rom + $1000 - $D000 + $D123 = rom + $1123.
        memory.readBase[first + i] = reinterpret_cast<uintptr_t>(rom) - 0x100 * first;
    }
}

void MapRamReads(Memory& memory, int first, int count, uint8_t* ram) {
    ExpectPageAligned(ram);
    for (int i = 0; i < count; i++) {
        memory.read[first + i] = memory.readRam[first + i] = ram + 0x100 * i;
        memory.readBase[first + i] = reinterpret_cast<uintptr_t>(ram) - 0x100 * first;
    }
}

namespace {
void SetWritePage(Memory& memory, int page, uint8_t* target, bool plain) {
    memory.target[page] = target;
    memory.writeBase[page] = plain ? reinterpret_cast<uintptr_t>(target) - 0x100 * page : 0;
}
} // namespace

void MapWrites(Memory& memory, int first, int count, uint8_t* target) {
    for (int i = 0; i < count; i++) {
        int page = first + i;
        uint8_t* at = target ? target + 0x100 * i : nullptr;
        // Page $04 keeps its target but gets base 0, which sends WriteBus to the slow path; page
        // $02 gets a real base.
        SetWritePage(memory, page, at, at && page < 0xC0 && !IsScreenPage(page));
    }
}

void MapPlainWrites(Memory& memory, int first, int count, uint8_t* target) {
    for (int i = 0; i < count; i++)
        SetWritePage(memory, first + i, target + 0x100 * i, true);
}

void MapMemory(Machine& m) {
    Memory& memory = m.memory;
    MapRamReads(memory, 0, 0xC0, memory.ram);
    MapWrites(memory, 0, 0xC0, memory.ram);
    MapRomReads(memory, 0xC0, 0x10, memory.rom);
    MapWrites(memory, 0xC0, 0x10, nullptr);
    CopyCardRoms(m);
    MapCardBanks(m);
}

void MapCardBanks(Machine& m) {
    MapRomReads(m.memory, 0xD0, 0x30, m.memory.rom + 0x1000);
    MapWrites(m.memory, 0xD0, 0x30, nullptr);
    // Cards map in array order, so where two claim the same page the later one wins.
    for (auto& card : m.cards.card)
        if (card) card->MapMemory(m);
}

// The image must hold 65,536 bytes: $C000 for the RAM, then $4000 for the ROM.
void LoadFlatImage(Machine& m, const uint8_t* image) {
    std::memcpy(m.memory.ram, image, sizeof m.memory.ram);
    std::memcpy(m.memory.rom, image + sizeof m.memory.ram, sizeof m.memory.rom);
}

void CopyProcessorView(const Machine& m, uint8_t* out) {
    for (int page = 0; page < 256; page++)
        for (int i = 0; i < 256; i++)
            out[page * 256 + i] = m.memory.read[page][i];
}
