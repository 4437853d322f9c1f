// The 6502 processor, with the 65C02 additions when CMOS is set.
#pragma once

#include <atomic>
#include <cstdint>

struct Machine;

// The processor's registers between slices, and its model.
struct Processor {
    uint8_t A = 0, X = 0, Y = 0, SP = 0xFF, P = 0x20;
    uint16_t PC = 0;
    std::atomic<uint8_t> CMOS{0}; // 1: a 65C02
    // The cycle of the access in progress within the slice, published before every I/O access
    // and every write to a page the beam watches: each access at its own cycle of the
    // instruction, the dummy ones too; 0 between slices.
    int32_t AccessAt = 0;
    // An NMI edge not yet taken; a WAI waiting; CLI, SEI or PLP just run, with the I flag from
    // before them, which the next look at the interrupts still uses.
    bool nmiPending = false, waiting = false, lagI = false;
    uint8_t oldI = 0;
    // Within a slice: what the interpreter's pointer to the byte at PC is more than PC, and the
    // bytes of an instruction that runs into a page mapped elsewhere, at their offsets from a
    // page's start (room for a branch's target too).
    uintptr_t codeBias = 0;
    alignas(256) uint8_t straddle[512] = {};
    // Opcodes whose invalid-opcode line was printed since the last reset.
    bool invalidTraced[256] = {};
};
// Base cycles per opcode on the NMOS chip and on the 65C02; the instructions add the rest.
extern const int32_t InstrCycles[256];
extern const int32_t CmosCycles[256];

// Runs one slice on the calling thread: whole instructions until `cycles` cycles have run.
void CPU(Machine& m, int32_t cycles);
// One instruction, whatever the debugger (its own loop runs them so).
void RunInstruction(Machine& m);
// A slice of CyclesPerSlice cycles.
void CPU(Machine& m);
// The processor reset: registers only, PC from the vector at $FFFC.
void ResetProcessor(Machine& m);
// True when the instruction at PC jumps or branches to itself, or stops the processor.
bool IsTrapped(Machine& m);

#ifdef TARVELIN_FLAT_MEMORY
// The processor built on flat memory reports each of its bus cycles here, in order; the program
// built so defines it.
void RecordBusCycle(uint16_t address, uint8_t value, bool write);
#endif
