// Cycle counts, instruction by instruction: each row is written where the previous one left
// PC and run alone.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/machine/bus.h"
#include "core/machine/cpu.h"
#include "core/machine/machine.h"
#include "core/machine/processor_thread.h"
#include "core/platform/trace.h"
#include "test_support.h"

namespace {

// Checks how many cycles single instructions take on the NMOS and the CMOS processor. Two tables
// of rows, one per test, go through a shared runner that resets the machine, picks the processor
// type, plants pointers and the BRK vector, then steps once per row and compares the clock's
// advance with the row's count. Registers, flags, memory and PC carry over from row to row, so the
// rows form one continuous program and their order matters.
struct Timed {
    // Opcode and operands as they lie in memory, low byte of an address first.
    std::vector<uint8_t> bytes;
    // Serves only as the label of a failed check; the bytes alone decide what runs.
    const char* mnemonic;
    // The whole cost, including any extra cycle for a crossed page, a taken branch or decimal
    // mode.
    int cycles;
};

void DiscardTrace(const char*) {}

// Zero page $80 points to $20F0, $82 to $2000; X and Y are set by the rows themselves.
void RunTimed(Machine& m, const std::vector<Timed>& program, uint8_t cmos) {
    ResetMachineForTest(m);
    // The same opcode can be another instruction with another cost: $04 is a 3-cycle NOP in the
    // NMOS table and a 5-cycle TSB in the CMOS one.
    m.cpu.CMOS.store(cmos);
    m.memory.ram[0x80] = 0xF0;
    m.memory.ram[0x81] = 0x20;
    m.memory.ram[0x82] = 0x00;
    m.memory.ram[0x83] = 0x20;
    // The rom array starts at $C000, so $FFFE is index $3FFE.
    m.memory.rom[0xFFFE - 0xC000] = 0x00; // BRK vector $0400
    m.memory.rom[0xFFFF - 0xC000] = 0x04;
    platform::SetTraceSink(DiscardTrace);
    for (const Timed& row : program) {
        // Written only now because the previous row decides PC: after JSR $4000 the RTS lands at
        // $4000, and after BRK the RTI lands at $0400.
        std::memcpy(m.memory.ram + m.cpu.PC, row.bytes.data(), row.bytes.size());
        int64_t before = m.clock.EmulatedCycles.load();
        Step(m);
        // A mismatch is reported without ending the loop, so later rows still run and the sink
        // below is still put back.
        EXPECT_EQ(m.clock.EmulatedCycles.load() - before, row.cycles) << row.mnemonic;
    }
    platform::SetTraceSink(nullptr);
}

class CpuTiming : public MachineTest {};

TEST_F(CpuTiming, NmosCycles) {
    // LDA #$00 sets Z, which makes BNE fall through and both BEQ rows branch. The JMP to $02F0
    // sets up the page crossing: the next BEQ ends at $02F2, and $02F2 + $20 = $0312.
    RunTimed(m,
             {
                 {{0xA2, 0x20}, "LDX #$20", 2},
                 {{0xA0, 0x10}, "LDY #$10", 2},
                 {{0xBD, 0x00, 0x30}, "LDA $3000,X", 4},
                 {{0xBD, 0xF0, 0x30}, "LDA $30F0,X (page crossed)", 5},
                 {{0xB9, 0xF8, 0x30}, "LDA $30F8,Y (page crossed)", 5},
                 {{0xBE, 0x00, 0x30}, "LDX $3000,Y", 4},
                 {{0xB1, 0x82}, "LDA ($82),Y", 5},
                 {{0xB1, 0x80}, "LDA ($80),Y (page crossed)", 6},
                 {{0x9D, 0x00, 0x30}, "STA $3000,X", 5},
                 {{0x99, 0x00, 0x30}, "STA $3000,Y", 5},
                 {{0x91, 0x82}, "STA ($82),Y", 6},
                 {{0x81, 0x60}, "STA ($60,X)", 6},
                 {{0x1E, 0x00, 0x30}, "ASL $3000,X", 7},
                 {{0xFE, 0xF0, 0x30}, "INC $30F0,X", 7},
                 {{0xA9, 0x00}, "LDA #$00", 2},
                 {{0xD0, 0x10}, "BNE (not taken)", 2},
                 {{0xF0, 0x00}, "BEQ (taken)", 3},
                 {{0x4C, 0xF0, 0x02}, "JMP $02F0", 3},
                 {{0xF0, 0x20}, "BEQ $0312 (taken, page crossed)", 4},
                 {{0x20, 0x00, 0x40}, "JSR $4000", 6},
                 {{0x60}, "RTS", 6},
                 {{0x48}, "PHA", 3},
                 {{0x28}, "PLP", 4},
                 {{0x08}, "PHP", 3},
                 {{0x68}, "PLA", 4},
                 {{0xF8}, "SED", 2},
                 {{0x69, 0x01}, "ADC #$01 (decimal)", 2},
                 {{0xE5, 0x80}, "SBC $80 (decimal)", 3},
                 {{0xD8}, "CLD", 2},
                 {{0xA7, 0x80}, "LAX $80", 3},
                 {{0xBF, 0xF8, 0x30}, "LAX $30F8,Y (page crossed)", 5},
                 {{0x07, 0x90}, "SLO $90", 5},
                 {{0xDB, 0x00, 0x30}, "DCP $3000,Y", 7},
                 {{0xF3, 0x80}, "ISC ($80),Y", 8},
                 {{0x8F, 0x00, 0x30}, "SAX $3000", 4},
                 {{0x0B, 0x0F}, "ANC #$0F", 2},
                 {{0x1A}, "NOP", 2},
                 {{0x04, 0x00}, "NOP $00", 3},
                 {{0x14, 0x00}, "NOP $00,X", 4},
                 {{0x6C, 0x80, 0x00}, "JMP ($0080)", 5},
                 {{0x00, 0x00}, "BRK", 7},
                 {{0x40}, "RTI", 6},
             },
             0);
}

TEST_F(CpuTiming, CmosCycles) {
    // X stays $20 throughout, so $30F0,X reaches $3110 in the next page and JMP ($0060,X) reads
    // its target from $80. SMB0 sets bit 0 of $90, hence BBR0 is not taken and BBS0 is.
    RunTimed(m,
             {
                 {{0xA2, 0x20}, "LDX #$20", 2},
                 {{0xA0, 0x10}, "LDY #$10", 2},
                 {{0xBD, 0xF0, 0x30}, "LDA $30F0,X (page crossed)", 5},
                 {{0xB2, 0x80}, "LDA ($80)", 5},
                 {{0x92, 0x80}, "STA ($80)", 5},
                 {{0x1E, 0x00, 0x30}, "ASL $3000,X", 6},
                 {{0x1E, 0xF0, 0x30}, "ASL $30F0,X (page crossed)", 7},
                 {{0xFE, 0x00, 0x30}, "INC $3000,X", 7},
                 {{0x9E, 0x00, 0x30}, "STZ $3000,X", 5},
                 {{0x9C, 0x00, 0x30}, "STZ $3000", 4},
                 {{0x64, 0x90}, "STZ $90", 3},
                 {{0x04, 0x90}, "TSB $90", 5},
                 {{0x1C, 0x00, 0x30}, "TRB $3000", 6},
                 {{0x89, 0x01}, "BIT #$01", 2},
                 {{0x3C, 0xF0, 0x30}, "BIT $30F0,X (page crossed)", 5},
                 {{0x1A}, "INC A", 2},
                 {{0xDA}, "PHX", 3},
                 {{0x7A}, "PLY", 4},
                 {{0x80, 0x00}, "BRA", 3},
                 {{0x4C, 0xF0, 0x02}, "JMP $02F0", 3},
                 {{0x80, 0x20}, "BRA $0312 (page crossed)", 4},
                 {{0x87, 0x90}, "SMB0 $90", 5},
                 {{0x0F, 0x90, 0x00}, "BBR0 $90 (not taken)", 6},
                 {{0x8F, 0x90, 0x00}, "BBS0 $90 (taken)", 6},
                 {{0xF8}, "SED", 2},
                 {{0x69, 0x01}, "ADC #$01 (decimal)", 3},
                 {{0xF2, 0x80}, "SBC ($80) (decimal)", 6},
                 {{0xD8}, "CLD", 2},
                 {{0x03}, "NOP (one byte)", 1},
                 {{0x02, 0x00}, "NOP #$00", 2},
                 {{0x44, 0x00}, "NOP $00", 3},
                 {{0xDC, 0x00, 0x30}, "NOP $3000", 4},
                 {{0x6C, 0x80, 0x00}, "JMP ($0080)", 6},
                 {{0x7C, 0x60, 0x00}, "JMP ($0060,X)", 6},
             },
             1);
}

} // namespace
