// The 64 KiB the processor addresses, through page tables: for each 256-byte page, where its reads
// find their bytes and where its writes land. Whoever banks memory (the language card, later
// auxiliary memory and card ROMs) changes the pointers; nothing is copied.
#pragma once

#include <cstdint>

struct Machine;

struct Memory {
    // Every page mapped for reading starts at a multiple of 256 (the interpreter counts on it).
    alignas(256) uint8_t ram[0xC000] = {}; // the main 48 KiB, $0000-$BFFF
    alignas(256) uint8_t rom[0x4000] = {}; // the firmware image of $C000-$FFFF, untouched
    // Where the processor reads each page; never null. The I/O page shows the image's bytes,
    // which only instruction fetches see (data reads there go to the I/O handlers).
    const uint8_t* read[256] = {};
    // The same page when it is RAM (a poke may change it), else null.
    uint8_t* readRam[256] = {};
    // Where a write to each page lands: null for ROM and the I/O space.
    uint8_t* target[256] = {};
    // The interpreter's form of read and of the writes with nothing more to do, as integers
    // less 256 times the page, so that base[a >> 8] + a is the byte's address. writeBase is 0
    // where a write has more to do (the I/O space, ROM, the pages the screen can show): the
    // write goes through WriteBusSlow.
    uintptr_t readBase[256] = {};
    uintptr_t writeBase[256] = {};
};

// Pages $04-$0B (text and lo-res) and $20-$5F (hi-res): a write there marks the screen cell.
inline bool IsScreenPage(int page) {
    return (page >= 0x04 && page <= 0x0B) || (page >= 0x20 && page <= 0x5F);
}

// Maps count pages from page `first` for reading: ROM (or a card's registers' image) or RAM,
// which must start at a multiple of 256.
void MapRomReads(Memory& memory, int first, int count, const uint8_t* rom);
void MapRamReads(Memory& memory, int first, int count, uint8_t* ram);
// Maps count pages from page `first` for writing, to `target` (null: writes there are lost).
void MapWrites(Memory& memory, int first, int count, uint8_t* target);
// The same where every write is a plain store, even to I/O and screen pages (flat RAM for tests
// of the processor alone).
void MapPlainWrites(Memory& memory, int first, int count, uint8_t* target);

// The main RAM at $0000-$BFFF, the image's ROM at $C000-$FFFF (slot pages as the cards show
// them), then every card's banks as their state says.
void MapMemory(Machine& m);

// $D000-$FFFF as the image's ROM, then as the cards that bank memory there map it.
void MapCardBanks(Machine& m);

// A flat 64 KiB image (a processor test, say): $0000-$BFFF into RAM, $C000-$FFFF as the ROM.
void LoadFlatImage(Machine& m, const uint8_t* image);

// Copies the 64 KiB as the processor reads them now (the I/O page as the image has it).
void CopyProcessorView(const Machine& m, uint8_t* out);
