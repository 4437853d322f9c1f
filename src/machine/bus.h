// The 64 KiB address space as the processor reads it, and the bus that routes I/O and writes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/places.h"

extern uint8_t MEM[65536];    // what the processor reads at every address outside $C000-$C0FF
extern uint8_t ROM[16384];    // untouched image of $C000-$FFFF
extern uint8_t RAMLan[16384]; // language card RAM: bank 0, bank 1, then $E000-$FFFF
extern uint8_t RefMem[65536]; // write marks for the screen refresh

using IOReadHandler = uint8_t (*)(uint8_t low);
using IOWriteHandler = void (*)(uint8_t low, uint8_t value);

extern IOReadHandler IOReadBase[16]; // $C000-$C0FF, 16 addresses a line
extern IOWriteHandler IOWriteBase[16];

// Language card state (see language_card.cpp).
extern uint8_t IOLanRead;
extern uint8_t IOLanWrite;
extern uint8_t IOLanWriteBis;
extern int32_t IOLanPage;

inline uint8_t Busr(uint16_t address) {
    if (address >= 0xC000 && address <= 0xC0FF)
        return IOReadBase[(address - 0xC000) >> 4](static_cast<uint8_t>(address));
    return MEM[address];
}

// The part of a write above $BFFF: I/O handlers, ROM protection and the language card.
void BuswHigh(uint16_t address, uint8_t value);

inline void Busw(uint16_t address, uint8_t value) {
    RefMem[address] |= 1;
    if (address <= 0xBFFF) {
        MEM[address] = value;
        return;
    }
    BuswHigh(address, value);
}

// The byte the video scanner fetches in the current cycle, which a read of an address that
// drives nothing returns (video/video_scanner.cpp).
uint8_t FloatingBus();

void SetIOHooks(int slot, IOWriteHandler write, IOReadHandler read);
void SetPROM(int slot, const char* data);

// Loads "Apple2.rom" (20480, 16384 or 12288 bytes) and puts memory in its power-on state.
// A missing file, or one of another size, gets an alert and the built-in firmware instead;
// *problem, when given, then says why (the directories searched, or the size).
platform::RomFile InitBus(std::string* problem = nullptr);
// Power-on memory again from the loaded image.
void InitMem();
