// The machine: one object that owns all the state of an emulated Apple ][+ (memory, processor,
// clock, switches, keyboard, video, speaker, cassette, the cards in its slots) and is passed
// explicitly to everything that runs it. Two machines in one process share nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "core/debugger/debugger.h"
#include "core/machine/bus.h"
#include "core/machine/card.h"
#include "core/machine/cpu.h"
#include "core/machine/description.h"
#include "core/machine/disk_settings.h"
#include "core/machine/file_writer.h"
#include "core/machine/keyboard.h"
#include "core/machine/memory.h"
#include "core/machine/processor_thread.h"
#include "core/machine/switches.h"
#include "core/sound/speaker.h"
#include "core/sound/tape.h"
#include "core/video/graphic.h"
#include "core/video/screen_scan.h"

class Emulation;

struct Machine {
    Memory memory;
    uint8_t RefMem[65536] = {};   // write marks of the screen pages, for the screen refresh
    IOReadHandler IOReadBase[16]; // $C000-$C0FF, 16 addresses a line
    IOWriteHandler IOWriteBase[16];

    Processor cpu;
    ProcessorClock clock;
    Keyboard keyboard;
    GamePort game;
    Video video;
    Speaker speaker;
    Cassette tape;
    DiskSettings diskSettings;
    Slots cards; // the cards in the slots, slot 0 the language card
    Debugger debugger;
    // The writer of the cards' image files back. Its thread starts at the first write and ends
    // when the machine stops, and with the machine at the latest.
    std::shared_ptr<FileWriter> writer = std::make_shared<FileWriter>();
    // The thread that runs the machine, when one does (set by Emulation).
    Emulation* emulation = nullptr;
    // What the machine keeps of its description beyond its cards and processor.
    MachineModel model = MachineModel::AppleIIPlus;
    FirmwareFiles firmware; // read by InitBus and InitGraphic
    RunOnlyCards runOnly;   // the cards of this run only, which the slots file does not keep

    // A machine of the description (ApplyDescription); by default the ][+ as it comes.
    explicit Machine(const MachineDescription& description);
    Machine() : Machine(DefaultDescription()) {}
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;
};

// $C000-$CFFF: the I/O lines, then the slots' ROM space.
inline bool IsIOSpace(uint16_t address) {
    return static_cast<uint16_t>(address - 0xC000) < 0x1000;
}

inline uint8_t ReadIOSpace(Machine& m, uint16_t address) {
    if (address <= 0xC0FF)
        return m.IOReadBase[(address >> 4) & 0x0F](m, static_cast<uint8_t>(address));
    return ReadSlotSpace(m, address);
}

// The byte the processor reads at an address outside the I/O space, with no effect on anything.
inline uint8_t ReadMemory(const Machine& m, uint16_t address) {
    return *reinterpret_cast<const uint8_t*>(m.memory.readBase[address >> 8] + address);
}
// A store where a write has nothing more to do (the zero page and the stack, which are always so).
inline void WriteMemory(Machine& m, uint16_t address, uint8_t value) {
    *reinterpret_cast<uint8_t*>(m.memory.writeBase[address >> 8] + address) = value;
}

inline uint8_t ReadBus(Machine& m, uint16_t address) {
    return IsIOSpace(address) ? ReadIOSpace(m, address) : ReadMemory(m, address);
}

// Plain RAM is one store; the rest (the screen's pages, ROM, I/O) goes through WriteBusSlow.
inline void WriteBus(Machine& m, uint16_t address, uint8_t value) {
    if (uintptr_t base = m.memory.writeBase[address >> 8]) {
        *reinterpret_cast<uint8_t*>(base + address) = value;
        return;
    }
    WriteBusSlow(m, address, value);
}

// The current cycle count, also in the middle of a slice.
inline int64_t CurrentCycles(const Machine& m) {
    return m.clock.EmulatedCycles.load(std::memory_order_relaxed) + m.cpu.AccessAt;
}
