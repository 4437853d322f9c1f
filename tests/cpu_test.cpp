/*
 * Runs short hand-assembled programs on the emulated processor and compares registers, flags,
 * memory, cycle counts and bus accesses, on the NMOS 6502 and on the 65C02. A test resets the
 * machine, puts code in RAM with Load, sets the registers, and then runs one instruction with Step
 * or a whole slice with CPU. Many tests lean on the state after the reset: PC at $0200, SP at $FF,
 * the cycle count at 0 and NMOS mode. The CMOS switch selects the processor and is set after the
 * reset.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/machine/bus.h"
#include "core/machine/card.h"
#include "core/machine/cpu.h"
#include "core/machine/machine.h"
#include "core/machine/memory.h"
#include "core/machine/processor_thread.h"
#include "core/platform/trace.h"
#include "test_support.h"

namespace {

// Copies straight into the RAM array, past the bus, so no I/O handler runs. Nothing checks the
// length: the caller keeps the bytes within RAM.
void Load(Machine& m, uint16_t at, std::vector<uint8_t> bytes) {
    std::memcpy(m.memory.ram + at, bytes.data(), bytes.size());
}

// Resets before each test; tests that loop over cases reset again for each one, so that no
// register or cycle count carries over.
class CpuTest : public MachineTest {
  protected:
    void SetUp() override { ResetMachineForTest(m); }
};

// Decimal ADC and SBC for any digits; the NMOS chip takes N and Z from the binary result, the
// 65C02 from the decimal one, and the 65C02 adjusts a difference in another order. Flags N V Z C.
struct DecimalCase {
    // The flag fields hold P masked with $C3: N is $80, V $40, Z $02 and C $01.
    uint8_t opcode, a, m, carry_in, nmos_a, nmos_flags, cmos_a, cmos_flags;
};

TEST_F(CpuTest, DecimalArithmetic) {
    // In the second case $99 + $01 gives A = $00 with carry. The binary sum is $9A, so the NMOS
    // chip leaves Z clear ($81), while the 65C02 sees the zero and sets it ($03). In the last, $00
    // - $0B is $F5 in binary; the 65C02 takes off $60 and then $06, giving $8F, where the NMOS
    // chip adjusts digit by digit and gets $9F.
    const DecimalCase cases[] = {
        {0x69, 0x58, 0x46, 1, 0x05, 0xC1, 0x05, 0x41},
        {0x69, 0x99, 0x01, 0, 0x00, 0x81, 0x00, 0x03},
        {0x69, 0x12, 0x34, 0, 0x46, 0x00, 0x46, 0x00},
        {0x69, 0x79, 0x00, 1, 0x80, 0xC0, 0x80, 0xC0},
        {0x69, 0x0F, 0x0F, 0, 0x14, 0x00, 0x14, 0x00},
        {0xE9, 0x00, 0x01, 1, 0x99, 0x80, 0x99, 0x80},
        {0xE9, 0x46, 0x12, 1, 0x34, 0x01, 0x34, 0x01},
        {0xE9, 0x40, 0x40, 1, 0x00, 0x03, 0x00, 0x03},
        {0xE9, 0x32, 0x02, 0, 0x29, 0x01, 0x29, 0x01},
        {0xE9, 0x00, 0x0B, 1, 0x9F, 0x80, 0x8F, 0x80},
    };
    for (uint8_t cmos : {0, 1})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "op " << int(c.opcode) << " A " << int(c.a) << " M "
                                            << int(c.m) << " CMOS " << int(cmos));
            ResetMachineForTest(m);
            m.cpu.CMOS.store(cmos);
            Load(m, 0x200, {c.opcode, c.m});
            m.cpu.A = c.a;
            // Bit 5 and D set, plus the carry. For SBC a carry of 1 means no borrow: $32 - $02
            // with carry 0 gives $29.
            m.cpu.P = 0x28 | c.carry_in;
            Step(m);
            EXPECT_EQ(m.cpu.A, cmos ? c.cmos_a : c.nmos_a);
            EXPECT_EQ(m.cpu.P & 0xC3, cmos ? c.cmos_flags : c.nmos_flags);
            EXPECT_EQ(m.cpu.P & 0x08, 0x08) << "D stays set";
            EXPECT_EQ(m.clock.EmulatedCycles.load(), 2 + cmos) << "one cycle more on the 65C02";
        }
}

TEST_F(CpuTest, BinaryArithmeticFlags) {
    // $80 + $80 gives $00 with V, Z and C set ($43): two negative numbers with a result that is
    // not negative. $05 - $05 with the carry clear borrows one more and gives $FF.
    struct Case {
        uint8_t opcode, a, m, carry_in, a_out, flags_out; // flags N V Z C
    } cases[] = {
        {0x69, 0x50, 0x50, 0, 0xA0, 0xC0}, {0x69, 0xFF, 0x01, 0, 0x00, 0x03},
        {0x69, 0x80, 0x80, 0, 0x00, 0x43}, {0xE9, 0x50, 0xB0, 1, 0xA0, 0xC0},
        {0xE9, 0x00, 0x01, 1, 0xFF, 0x80}, {0xE9, 0x05, 0x05, 0, 0xFF, 0x80},
    };
    for (const auto& c : cases) {
        ResetMachineForTest(m);
        Load(m, 0x200, {c.opcode, c.m});
        m.cpu.A = c.a;
        m.cpu.P = 0x20 | c.carry_in;
        Step(m);
        EXPECT_EQ(m.cpu.A, c.a_out);
        EXPECT_EQ(m.cpu.P & 0xC3, c.flags_out) << "op " << int(c.opcode) << " A " << int(c.a);
    }
}

TEST_F(CpuTest, SliceEndsAtLoopCyclesAndAdvancesBothCounters) {
    Load(m, 0x200, {0x4C, 0x00, 0x02}); // JMP $0200: 3 cycles each
    // A slice ends only between instructions: 666 jumps make 1998 cycles, still short of 2000, so
    // one more runs and the count ends at 2001.
    CPU(m);
    EXPECT_EQ(m.clock.EmulatedCycles.load(), 2001); // the first instruction reaching 2000
    EXPECT_EQ(m.clock.PacedCycles.load(), 2001);
    EXPECT_EQ(m.cpu.AccessAt, 0);
}

TEST_F(CpuTest, IndirectJumpPageWrap) {
    // The pointer's low byte is at $12FF. The NMOS chip does not carry into the page and takes the
    // high byte from $1200 ($56); the 65C02 goes on to $1300 ($78).
    Load(m, 0x200, {0x6C, 0xFF, 0x12});
    m.memory.ram[0x12FF] = 0x34;
    m.memory.ram[0x1200] = 0x56;
    m.memory.ram[0x1300] = 0x78;
    testing::internal::CaptureStdout();
    Step(m);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "JMP ($12FF): the pointer's high byte is read from $1200\n");
    EXPECT_EQ(m.cpu.PC, 0x5634);

    // The first jump moved PC, so it goes back to run the same instruction in the other mode.
    m.cpu.PC = 0x200;
    m.cpu.CMOS.store(1);
    testing::internal::CaptureStdout();
    Step(m);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(m.cpu.PC, 0x7834);
}

TEST_F(CpuTest, ZeroPagePointersWrap) {
    // A pointer at $FF takes its high byte from $00, not from $0100, so both addressing modes
    // start from $3000; Y = 5 then leads to $3005.
    m.memory.ram[0xFF] = 0x00;
    m.memory.ram[0x00] = 0x30;
    m.memory.ram[0x3000] = 0x11;
    m.memory.ram[0x3005] = 0x22;
    Load(m, 0x200, {0xA1, 0xFF, 0xB1, 0xFF});
    m.cpu.X = 0;
    Step(m);
    EXPECT_EQ(m.cpu.A, 0x11);
    m.cpu.Y = 5;
    Step(m);
    EXPECT_EQ(m.cpu.A, 0x22);
}

// One continuous run with no reset between its parts: the jump lands at $4000, where the BIT is
// loaded, and the rest follows it at $4002. Changing the length of one part moves the addresses of
// those after it.
TEST_F(CpuTest, CmosAdditions) {
    m.cpu.CMOS.store(1);
    // JMP ($1000,X) with X = 4
    Load(m, 0x200, {0x7C, 0x00, 0x10});
    m.memory.ram[0x1004] = 0x00;
    m.memory.ram[0x1005] = 0x40;
    m.cpu.X = 4;
    Step(m);
    EXPECT_EQ(m.cpu.PC, 0x4000);

    // BIT #$C0 with A = 0: Z set, N and V unchanged
    Load(m, 0x4000, {0x89, 0xC0});
    m.cpu.A = 0;
    // With N and V clear before, a BIT that copied bits 7 and 6 of #$C0 as the other modes do
    // would leave $E2 and not $22.
    m.cpu.P = 0x20;
    Step(m);
    EXPECT_EQ(m.cpu.P, 0x22);

    // TSB, TRB, STZ, INC A, PHX/PLY, (zp)
    m.memory.ram[0x10] = 0x0F;
    m.memory.ram[0x20] = 0x00;
    m.memory.ram[0x21] = 0x30;
    m.memory.ram[0x3000] = 0x5A;
    // The last two bytes, at $400D, are a branch of -2 from $400F, back onto itself.
    Load(m, 0x4002, {0x04, 0x10, 0x14, 0x10, 0x64, 0x11, 0x1A, 0xDA, 0x7A, 0xB2, 0x20, 0x80, 0xFE});
    m.cpu.A = 0xF0;
    m.cpu.X = 0x99;
    m.memory.ram[0x11] = 0x77;
    Step(m); // TSB $10
    // $0F OR $F0 is $FF; the TRB after it clears the bits of A again and leaves $0F.
    EXPECT_EQ(m.memory.ram[0x10], 0xFF);
    EXPECT_TRUE(m.cpu.P & 0x02) << "A AND old M was 0";
    Step(m); // TRB $10
    EXPECT_EQ(m.memory.ram[0x10], 0x0F);
    EXPECT_FALSE(m.cpu.P & 0x02);
    Step(m); // STZ $11
    EXPECT_EQ(m.memory.ram[0x11], 0);
    Step(m); // INC A
    EXPECT_EQ(m.cpu.A, 0xF1);
    Step(m); // PHX
    Step(m); // PLY
    EXPECT_EQ(m.cpu.Y, 0x99);
    EXPECT_EQ(m.cpu.SP, 0xFF);
    Step(m); // LDA ($20)
    EXPECT_EQ(m.cpu.A, 0x5A);
    EXPECT_TRUE(IsTrapped(m)) << "BRA $FE branches to itself";
    Step(m);
    EXPECT_EQ(m.cpu.PC, 0x400D);
    // IsTrapped judges the bytes at PC by the current mode; on the NMOS chip opcode $80 is a
    // two-byte NOP, not a branch.
    m.cpu.CMOS.store(0);
    EXPECT_FALSE(IsTrapped(m)) << "no BRA in NMOS mode";
}

// The trace sink is a plain function with nowhere to keep its text, so the lines go here; a test
// clears the list before it counts them.
std::vector<std::string> traced;
void RecordTrace(const char* text) {
    traced.emplace_back(text);
}

// The NMOS chip's undocumented opcodes, each from A, X, P and the byte at $90.
struct UndocumentedCase {
    const char* name;
    std::vector<uint8_t> code;
    uint8_t a, x, p, m;                 // before
    uint8_t a_out, x_out, p_out, m_out; // after
    uint16_t pc_out;
};

TEST_F(CpuTest, UndocumentedOpcodesDoTheirWorkAndAreTracedOnce) {
    // Most of these combine two documented operations. SLO shifts $81 left to $02 with carry, then
    // ORs it into A = $01, giving $03. RRA rotates $02 right with the carry in to $81, then adds
    // it to $10, giving $91. SBX takes 1 from A AND X = $03 and ignores the clear carry, so X is
    // $02.
    const UndocumentedCase cases[] = {
        {"LAX $90", {0xA7, 0x90}, 0x00, 0x00, 0x20, 0xC3, 0xC3, 0xC3, 0xA0, 0xC3, 0x202},
        {"SAX $90", {0x87, 0x90}, 0xF0, 0x3C, 0x20, 0x00, 0xF0, 0x3C, 0x20, 0x30, 0x202},
        {"SLO $90", {0x07, 0x90}, 0x01, 0x00, 0x20, 0x81, 0x03, 0x00, 0x21, 0x02, 0x202},
        {"RLA $90", {0x27, 0x90}, 0x07, 0x00, 0x21, 0x81, 0x03, 0x00, 0x21, 0x03, 0x202},
        {"SRE $90", {0x47, 0x90}, 0xF0, 0x00, 0x20, 0x03, 0xF1, 0x00, 0xA1, 0x01, 0x202},
        {"RRA $90", {0x67, 0x90}, 0x10, 0x00, 0x21, 0x02, 0x91, 0x00, 0xA0, 0x81, 0x202},
        {"DCP $90", {0xC7, 0x90}, 0x0F, 0x00, 0x20, 0x10, 0x0F, 0x00, 0x23, 0x0F, 0x202},
        {"ISC $90", {0xE7, 0x90}, 0x20, 0x00, 0x21, 0x0F, 0x10, 0x00, 0x21, 0x10, 0x202},
        {"ANC #$80", {0x0B, 0x80}, 0xFF, 0x00, 0x20, 0x00, 0x80, 0x00, 0xA1, 0x00, 0x202},
        {"ALR #$03", {0x4B, 0x03}, 0xFF, 0x00, 0x20, 0x00, 0x01, 0x00, 0x21, 0x00, 0x202},
        {"ARR #$FF", {0x6B, 0xFF}, 0xC0, 0x00, 0x20, 0x00, 0x60, 0x00, 0x21, 0x00, 0x202},
        {"SBX #$01", {0xCB, 0x01}, 0x0F, 0xF3, 0x20, 0x00, 0x0F, 0x02, 0x21, 0x00, 0x202},
        {"SBC #$01 ($EB)", {0xEB, 0x01}, 0x10, 0x00, 0x21, 0x00, 0x0F, 0x00, 0x21, 0x00, 0x202},
        {"NOP $1234,X", {0x3C, 0x34, 0x12}, 0x12, 0x34, 0xE3, 0x56, 0x12, 0x34, 0xE3, 0x56, 0x203},
        {"NOP #$12", {0x80, 0x12}, 0x12, 0x34, 0xE3, 0x56, 0x12, 0x34, 0xE3, 0x56, 0x202},
        {"NOP", {0xDA}, 0x12, 0x34, 0xE3, 0x56, 0x12, 0x34, 0xE3, 0x56, 0x201},
        {"JAM", {0x02}, 0x12, 0x34, 0xE3, 0x56, 0x12, 0x34, 0xE3, 0x56, 0x200},
    };
    platform::SetTraceSink(RecordTrace);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetMachineForTest(m);
        Load(m, 0x200, c.code);
        m.cpu.A = c.a;
        m.cpu.X = c.x;
        m.cpu.P = c.p;
        m.memory.ram[0x90] = c.m;
        traced.clear();
        Step(m);
        EXPECT_EQ(m.cpu.A, c.a_out);
        EXPECT_EQ(m.cpu.X, c.x_out);
        EXPECT_EQ(m.cpu.P, c.p_out);
        EXPECT_EQ(m.memory.ram[0x90], c.m_out);
        EXPECT_EQ(m.cpu.PC, c.pc_out);
        EXPECT_EQ(m.cpu.SP, 0xFF);
        char line[64];
        std::snprintf(line, sizeof line, "invalid opcode $%02X at $0200\n", c.code[0]);
        EXPECT_EQ(traced, std::vector<std::string>{line});
        // The same opcode runs again at the same address, and the trace must not grow. JAM is
        // already there, since it leaves PC where it was.
        m.cpu.PC = 0x200;
        Step(m);
        EXPECT_EQ(traced.size(), 1u) << "printed the first time only";
    }
    // The sink is shared by the whole process; left in place, it would go on collecting lines from
    // later tests.
    platform::SetTraceSink(nullptr);
}

// JAM on the NMOS chip, STP and WAI on the 65C02 (no interrupt ends a WAI).
TEST_F(CpuTest, StopOpcodesHoldTheProcessorUntilAReset) {
    struct Case {
        // Each opcode stops the processor only in the mode given. In the other mode it is an
        // ordinary instruction: $B2, for one, is LDA (zp) on the 65C02.
        uint8_t opcode, cmos;
    } cases[] = {{0xB2, 0}, {0x12, 0}, {0xDB, 1}, {0xCB, 1}};
    platform::SetTraceSink(RecordTrace);
    for (const auto& c : cases) {
        ResetMachineForTest(m);
        m.cpu.CMOS.store(c.cmos);
        Load(m, 0x200, {c.opcode, 0x10, 0xEA});
        // The ROM array begins at $C000, hence the subtraction. The reset vector is set to $0300,
        // away from the program, so leaving the stop is visible.
        m.memory.rom[0xFFFC - 0xC000] = 0x00;
        m.memory.rom[0xFFFD - 0xC000] = 0x03;
        CPU(m);
        EXPECT_EQ(m.cpu.PC, 0x200) << int(c.opcode);
        EXPECT_GE(m.clock.EmulatedCycles.load(), 2000) << "time goes on";
        EXPECT_TRUE(IsTrapped(m));
        m.cpu.CMOS.store(!c.cmos);
        EXPECT_FALSE(IsTrapped(m)) << "another instruction in the other mode";
        // A reset is what ends the stop: PC comes from the vector at $FFFC.
        ResetProcessor(m);
        EXPECT_EQ(m.cpu.PC, 0x300);
    }
    platform::SetTraceSink(nullptr);
}

TEST_F(CpuTest, CmosUndefinedOpcodesAreNoOperations) {
    struct Case {
        uint8_t opcode;
        // PC must move past the operand bytes too, or they would run as opcodes.
        uint16_t length;
    } cases[] = {{0x03, 1}, {0x0B, 1}, {0xFB, 1}, {0x02, 2},
                 {0x44, 2}, {0xF4, 2}, {0x5C, 3}, {0xDC, 3}};
    platform::SetTraceSink(RecordTrace);
    for (const auto& c : cases) {
        ResetMachineForTest(m);
        m.cpu.CMOS.store(1);
        Load(m, 0x200, {c.opcode, 0x90, 0x00});
        // N and Z are both set, which no loaded value can cause, so an opcode that set flags from
        // its operand would be caught.
        m.cpu.P = 0xE3;
        m.cpu.A = 0x12;
        Step(m);
        EXPECT_EQ(m.cpu.PC, 0x200 + c.length) << int(c.opcode);
        EXPECT_EQ(m.cpu.P, 0xE3);
        EXPECT_EQ(m.cpu.A, 0x12);
        EXPECT_EQ(m.memory.ram[0x90], 0x00);
    }
    platform::SetTraceSink(nullptr);
}

TEST_F(CpuTest, CmosBitInstructions) {
    m.cpu.CMOS.store(1);
    m.memory.ram[0x90] = 0x5A;
    // SMB7 $90, RMB1 $90, BBS7 $90 +2, (skipped), BBR5 $90 -> itself
    Load(m, 0x200, {0xF7, 0x90, 0x17, 0x90, 0xFF, 0x90, 0x02, 0xEA, 0xEA, 0x5F, 0x90, 0xFD});
    Step(m);
    // $5A with bit 7 set is $DA; the RMB1 then clears bit 1 and leaves $D8, in which bit 5 is
    // clear for the BBR5.
    EXPECT_EQ(m.memory.ram[0x90], 0xDA);
    Step(m);
    EXPECT_EQ(m.memory.ram[0x90], 0xD8);
    Step(m);
    EXPECT_EQ(m.cpu.PC, 0x209) << "bit 7 set: taken";
    Step(m);
    EXPECT_EQ(m.cpu.PC, 0x209) << "bit 5 clear: taken, back onto itself";
    // Setting bit 5 by hand ends the loop at the BBR5.
    m.memory.ram[0x90] = 0x20;
    Step(m);
    EXPECT_EQ(m.cpu.PC, 0x20C) << "bit 5 set: not taken";
}

// P has no B bit: PHP and BRK push it set, PLP and RTI drop it; bit 5 always reads set.
TEST_F(CpuTest, StatusRegisterOnTheStack) {
    for (uint8_t cmos : {0, 1}) {
        ResetMachineForTest(m);
        m.cpu.CMOS.store(cmos);
        // The BRK vector at $FFFE leads to $3000, where the second program is loaded.
        m.memory.rom[0xFFFE - 0xC000] = 0x00;
        m.memory.rom[0xFFFF - 0xC000] = 0x30;
        Load(m, 0x200, {0x00, 0xEA});
        m.cpu.P = 0x28;
        Step(m); // BRK
        EXPECT_EQ(m.cpu.PC, 0x3000);
        EXPECT_EQ(m.cpu.P, cmos ? 0x24 : 0x2C) << "I set, no B; the 65C02 clears D";
        EXPECT_EQ(m.memory.ram[0x1FD], 0x38) << "pushed with B, before I is set";
        EXPECT_EQ(m.memory.ram[0x1FF], 0x02);
        EXPECT_EQ(m.memory.ram[0x1FE], 0x02) << "return address skips the byte after BRK";

        Load(m, 0x3000, {0xA9, 0x00, 0x48, 0x28, 0x08, 0xA9, 0xFF, 0x48, 0x28, 0x40});
        Step(m); // LDA #0
        Step(m); // PHA
        Step(m); // PLP
        EXPECT_EQ(m.cpu.P, 0x20) << "PLP of $00 leaves bit 5 set";
        Step(m); // PHP
        EXPECT_EQ(m.memory.ram[0x100 + m.cpu.SP + 1], 0x30);
        // Drops the byte PHP pushed without pulling it, so the stack is again as the BRK left it;
        // otherwise the RTI at the end would take its status and address from the wrong bytes.
        m.cpu.SP++;
        Step(m); // LDA #$FF
        Step(m); // PHA
        Step(m); // PLP
        // All bits were pulled as $FF; only B ($10) is lost.
        EXPECT_EQ(m.cpu.P, 0xEF) << "no B after PLP";
        Step(m); // RTI to the BRK's return address
        EXPECT_EQ(m.cpu.P, 0x28) << "the pushed B is dropped";
        EXPECT_EQ(m.cpu.PC, 0x202);
    }
}

TEST_F(CpuTest, SubroutineReturnAddress) {
    Load(m, 0x200, {0x20, 0x00, 0x30});
    Load(m, 0x3000, {0x60});
    Step(m);
    EXPECT_EQ(m.cpu.PC, 0x3000);
    EXPECT_EQ(m.memory.ram[0x1FF], 0x02);
    EXPECT_EQ(m.memory.ram[0x1FE], 0x02) << "address of the JSR's last byte";
    Step(m);
    // RTS adds one to the address it pulls: $0202 becomes $0203.
    EXPECT_EQ(m.cpu.PC, 0x203);

    // A JSR in the stack page: the push overwrites its own high byte before it is read.
    Load(m, 0x1FD, {0x20, 0x40, 0x55});
    m.cpu.PC = 0x1FD;
    m.cpu.SP = 0xFF;
    Step(m);
    EXPECT_EQ(m.cpu.PC, 0x0140);
}

// The handlers are plain functions, so their counts are kept outside the test.
int readsC030 = 0, writesC030 = 0;
uint8_t CountRead(Machine&, uint8_t) {
    readsC030++;
    return 0x40;
}
void CountWrite(Machine&, uint8_t, uint8_t) {
    writesC030++;
}

TEST_F(CpuTest, IOPageAccessesRunTheRightHandlers) {
    // The index is the address's third hex digit: 3 covers $C030-$C03F.
    m.IOReadBase[3] = CountRead;
    m.IOWriteBase[3] = CountWrite;
    Load(m, 0x200, {0x8D, 0x30, 0xC0, 0xEE, 0x30, 0xC0, 0xAD, 0x30, 0xC0, 0x85, 0x30});
    Step(m); // STA $C030
    EXPECT_EQ(readsC030, 0);
    EXPECT_EQ(writesC030, 1);
    Step(m); // INC $C030: the unchanged value written back, then the result
    EXPECT_EQ(readsC030, 1);
    // One write from the STA and two from the INC, which writes the old value back first on the
    // NMOS chip.
    EXPECT_EQ(writesC030, 3);
    Step(m); // LDA $C030
    EXPECT_EQ(m.cpu.A, 0x40);
    // The low byte is the same as in $C030, but the address is $0030, so RAM must get the value
    // and no handler may run.
    Step(m); // STA $30 goes to zero page, no mark
    EXPECT_EQ(m.memory.ram[0x30], 0x40);
    EXPECT_EQ(m.RefMem[0x30], 0);
}

TEST_F(CpuTest, FunctionalTestReachesSuccessTrap) {
    REQUIRE_TEST_DATA(image, "cpu/6502_functional_test.bin");
    auto bytes = ReadFileBytes(image);
    // The loader gets only a pointer, so the size has to be checked before.
    ASSERT_EQ(bytes.size(), 65536u);
    for (uint8_t cmos : {0, 1}) {
        ResetMachineForTest(m);
        LoadFlatImage(m, bytes.data());
        m.cpu.CMOS.store(cmos);
        m.cpu.PC = 0x0400;
        // The image ends in a jump to itself on failure as well as on success, so the loop stops
        // at either, and PC tells which. The slice limit ends a run that never traps.
        for (int slice = 0; slice < 200000 && !IsTrapped(m); slice++)
            CPU(m);
        EXPECT_EQ(m.cpu.PC, 0x3469) << "CMOS " << int(cmos);
    }
}

} // namespace

namespace {

// One 65C02 instruction from a known state: A=$0F X=$02 Y=$03 P=$20, zero page pointer $40 ->
// $1230, memory $1230=$F0 $1232=$81 $0052=$C3.
struct CmosCase {
    const char* name;
    std::vector<uint8_t> code;
    uint8_t a, x, y, p; // expected registers
    // Since 0 means no check, a case cannot name address $0000.
    uint16_t address;   // a memory byte to check, 0 for none
    uint8_t value;      // its expected value
};

TEST_F(CpuTest, CmosAdditionsTable) {
    // In the SBC case the first byte, $38, is SEC, so nothing extra is borrowed: $0F - $F0 gives
    // $1F, and the borrow leaves the carry clear (P = $20). BIT zp,X reads $50 + 2 = $52, whose
    // $C3 has bits 7 and 6 set, so N and V come on ($E0).
    const CmosCase cases[] = {
        {"DEC A", {0x3A}, 0x0E, 0x02, 0x03, 0x20, 0, 0},
        {"PHY PLX", {0x5A, 0xFA}, 0x0F, 0x03, 0x03, 0x20, 0x01FF, 0x03},
        {"STZ zp,X", {0x74, 0x50}, 0x0F, 0x02, 0x03, 0x20, 0x0052, 0x00},
        {"STZ abs", {0x9C, 0x30, 0x12}, 0x0F, 0x02, 0x03, 0x20, 0x1230, 0x00},
        {"STZ abs,X", {0x9E, 0x30, 0x12}, 0x0F, 0x02, 0x03, 0x20, 0x1232, 0x00},
        {"BIT zp,X", {0x34, 0x50}, 0x0F, 0x02, 0x03, 0xE0, 0, 0},
        {"BIT abs,X", {0x3C, 0x30, 0x12}, 0x0F, 0x02, 0x03, 0xA0, 0, 0},
        {"STA (zp)", {0x92, 0x40}, 0x0F, 0x02, 0x03, 0x20, 0x1230, 0x0F},
        {"ORA (zp)", {0x12, 0x40}, 0xFF, 0x02, 0x03, 0xA0, 0x1230, 0xF0},
        {"AND (zp)", {0x32, 0x40}, 0x00, 0x02, 0x03, 0x22, 0x1230, 0xF0},
        {"EOR (zp)", {0x52, 0x40}, 0xFF, 0x02, 0x03, 0xA0, 0x1230, 0xF0},
        {"ADC (zp)", {0x72, 0x40}, 0xFF, 0x02, 0x03, 0xA0, 0x1230, 0xF0},
        {"CMP (zp)", {0xD2, 0x40}, 0x0F, 0x02, 0x03, 0x20, 0, 0},
        {"SBC (zp)", {0x38, 0xF2, 0x40}, 0x1F, 0x02, 0x03, 0x20, 0, 0},
        {"TSB abs", {0x0C, 0x32, 0x12}, 0x0F, 0x02, 0x03, 0x20, 0x1232, 0x8F},
        {"TRB abs", {0x1C, 0x32, 0x12}, 0x0F, 0x02, 0x03, 0x20, 0x1232, 0x80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetMachineForTest(m);
        m.cpu.CMOS.store(1);
        m.memory.ram[0x40] = 0x30;
        m.memory.ram[0x41] = 0x12;
        m.memory.ram[0x1230] = 0xF0;
        m.memory.ram[0x1232] = 0x81;
        m.memory.ram[0x52] = 0xC3;
        Load(m, 0x200, c.code);
        m.cpu.A = 0x0F;
        m.cpu.X = 0x02;
        m.cpu.Y = 0x03;
        m.cpu.P = 0x20;
        // Steps until PC passes the last byte, which lets a case hold more than one instruction. A
        // case must run straight ahead: one that branched back would never finish.
        while (m.cpu.PC < 0x200 + c.code.size())
            Step(m);
        EXPECT_EQ(m.cpu.A, c.a);
        EXPECT_EQ(m.cpu.X, c.x);
        EXPECT_EQ(m.cpu.Y, c.y);
        EXPECT_EQ(m.cpu.P, c.p);
        if (c.address) { EXPECT_EQ(ReadMemory(m, c.address), c.value); }
    }
}

// A card that notes each access to its I/O lines ($C0D0-$C0DF in slot 5) with the cycle of the
// instruction it came on; it reads as $41.
class AccessLogCard : public Card {
  public:
    const char* Name() const override { return "access log"; }
    uint8_t ReadIO(Machine& m, uint8_t low) override {
        Note(m, 'r', low, "");
        return 0x41;
    }
    void WriteIO(Machine& m, uint8_t low, uint8_t value) override {
        char text[8];
        std::snprintf(text, sizeof text, "=%02X", value);
        Note(m, 'w', low, text);
    }
    // The accesses in order, parted by single spaces, as in "r$C0D2@3 w$C0D2=00@4": kind, address,
    // the value for a write, and the cycle.
    std::string log;

  private:
    // low is the whole low byte of the address ($D2 for $C0D2). The cycle is the machine's running
    // count, which equals the cycle within the instruction only when the count was 0 at its start.
    void Note(const Machine& m, char kind, uint8_t low, const char* value) {
        char text[32];
        std::snprintf(text, sizeof text, "%s%c$C0%02X%s@%lld", log.empty() ? "" : " ", kind, low,
                      value, static_cast<long long>(CurrentCycles(m)));
        log += text;
    }
};

// The dummy accesses soft switches and card registers see, with the cycle of each within the
// instruction (0: the opcode fetch). The figures come from the 6502 data sheet's cycle-by-cycle
// tables for the NMOS chip, and from the single-step test data for the 65C02: an indexed read
// that carries into the high byte first reads the address before the carry on the NMOS chip
// (the 65C02 reads the instruction's last byte again); an indexed store always does; a
// read-modify-write writes the unchanged value back before the result on the NMOS chip, and
// reads the address twice on the 65C02; decimal ADC reads its operand again on the 65C02.
TEST_F(CpuTest, SoftSwitchesSeeTheDummyAccesses) {
    // In the carrying cases $C0F0 + $E0 is $C1D0, outside the card's lines. The card therefore
    // sees only the NMOS chip's early read at $C0D0, and on the 65C02 nothing at all. ROL $C0D0,X
    // without a carry takes 6 cycles on the 65C02, while INC takes 7 on both.
    struct Case {
        const char* name;
        std::vector<uint8_t> code;
        uint8_t x, y, p;
        uint16_t pointer; // at $10
        const char *nmos, *cmos;
        int nmosCycles, cmosCycles;
    } cases[] = {
        {"LDA $C0D0,X", {0xBD, 0xD0, 0xC0}, 2, 0, 0x20, 0, "r$C0D2@3", "r$C0D2@3", 4, 4},
        {"LDA $C0F0,X carrying", {0xBD, 0xF0, 0xC0}, 0xE0, 0, 0x20, 0, "r$C0D0@3", "", 5, 5},
        {"LDA ($10),Y carrying", {0xB1, 0x10}, 0, 0xE0, 0x20, 0xC0F0, "r$C0D0@4", "", 6, 6},
        {"STA $C0D0,X",
         {0x9D, 0xD0, 0xC0},
         2,
         0,
         0x20,
         0,
         "r$C0D2@3 w$C0D2=00@4",
         "w$C0D2=00@4",
         5,
         5},
        {"STA $C0F0,X carrying", {0x9D, 0xF0, 0xC0}, 0xE0, 0, 0x20, 0, "r$C0D0@3", "", 5, 5},
        {"STA ($10),Y",
         {0x91, 0x10},
         0,
         1,
         0x20,
         0xC0D0,
         "r$C0D1@4 w$C0D1=00@5",
         "w$C0D1=00@5",
         6,
         6},
        {"INC $C0D0",
         {0xEE, 0xD0, 0xC0},
         0,
         0,
         0x20,
         0,
         "r$C0D0@3 w$C0D0=41@4 w$C0D0=42@5",
         "r$C0D0@3 r$C0D0@4 w$C0D0=42@5",
         6,
         6},
        {"INC $C0D0,X",
         {0xFE, 0xD0, 0xC0},
         1,
         0,
         0x20,
         0,
         "r$C0D1@3 r$C0D1@4 w$C0D1=41@5 w$C0D1=42@6",
         "r$C0D1@4 r$C0D1@5 w$C0D1=42@6",
         7,
         7},
        {"ROL $C0D0,X",
         {0x3E, 0xD0, 0xC0},
         1,
         0,
         0x20,
         0,
         "r$C0D1@3 r$C0D1@4 w$C0D1=41@5 w$C0D1=82@6",
         "r$C0D1@3 r$C0D1@4 w$C0D1=82@5",
         7,
         6},
        {"ADC $C0D0 decimal",
         {0x6D, 0xD0, 0xC0},
         0,
         0,
         0x28,
         0,
         "r$C0D0@3",
         "r$C0D0@3 r$C0D0@4",
         4,
         5},
    };
    for (uint8_t cmos : {0, 1})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (cmos ? " on the 65C02" : " on the 6502"));
            ResetMachineForTest(m);
            m.cpu.CMOS.store(cmos);
            auto card = std::make_unique<AccessLogCard>();
            // Taken before the move, which leaves card empty; the machine owns the card from then
            // on. A new card for each case starts with an empty log.
            AccessLogCard& log = *card;
            InstallCard(m, 5, std::move(card));
            Load(m, 0x200, c.code);
            // The (zp),Y cases find their base address here; the other cases do not use it.
            m.memory.ram[0x10] = static_cast<uint8_t>(c.pointer);
            m.memory.ram[0x11] = static_cast<uint8_t>(c.pointer >> 8);
            // STA therefore logs a value of 00, while the read-modify-write cases start from the
            // card's $41.
            m.cpu.A = 0;
            m.cpu.X = c.x;
            m.cpu.Y = c.y;
            m.cpu.P = c.p;
            Step(m);
            EXPECT_EQ(log.log, cmos ? c.cmos : c.nmos);
            EXPECT_EQ(m.clock.EmulatedCycles.load(), cmos ? c.cmosCycles : c.nmosCycles);
        }
}

} // namespace
