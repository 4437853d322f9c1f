// The 6502 processor, with the 65C02 additions when CMOS is set.
#pragma once

#include <atomic>
#include <cstdint>

extern uint8_t GrA, GrX, GrY, GrSP, GrP;
extern uint16_t GrPC;

extern std::atomic<uint8_t> CMOS;
// Base cycles per opcode on the NMOS chip and on the 65C02; the instructions add the rest.
extern const int32_t InstrCycles[256];
extern const int32_t CmosCycles[256];
// Cycles run so far in the slice in progress, published before every I/O access; 0 between slices.
extern int32_t FasCycles;

// Runs one slice of LoopCycles cycles on the calling thread.
void CPU();
// The processor reset: registers only, PC from the vector at $FFFC.
void ResetProcessor();
// True when the instruction at PC jumps or branches to itself, or stops the processor.
bool IsTrapped();
