#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "machine/bus.h"
#include "machine/cpu.h"
#include "machine/processor_thread.h"
#include "test_support.h"

namespace {

void Load(uint16_t at, std::vector<uint8_t> bytes) {
    std::memcpy(MEM + at, bytes.data(), bytes.size());
}

class CpuTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetMachineForTest(); }
    void TearDown() override { CMOS.store(0); }
};

struct DecimalCase {
    uint8_t opcode, a, m, carry_in, a_out, carry_out, zero_out;
};

TEST_F(CpuTest, DecimalArithmetic) {
    const DecimalCase cases[] = {
        {0x69, 0x58, 0x46, 1, 0x05, 1, 0}, {0x69, 0x99, 0x01, 0, 0x00, 1, 1},
        {0x69, 0x12, 0x34, 0, 0x46, 0, 0}, {0xE9, 0x00, 0x01, 1, 0x99, 0, 0},
        {0xE9, 0x46, 0x12, 1, 0x34, 1, 0}, {0xE9, 0x40, 0x40, 1, 0x00, 1, 1},
        {0xE9, 0x32, 0x02, 0, 0x29, 1, 0},
    };
    for (uint8_t cmos : {0, 1})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "op " << int(c.opcode) << " A " << int(c.a) << " M "
                                            << int(c.m) << " CMOS " << int(cmos));
            ResetMachineForTest();
            CMOS.store(cmos);
            Load(0x200, {c.opcode, c.m});
            GrA = c.a;
            GrP = 0x28 | c.carry_in;
            Step();
            EXPECT_EQ(GrA, c.a_out);
            EXPECT_EQ(GrP & 1, c.carry_out);
            EXPECT_EQ((GrP >> 1) & 1, c.zero_out);
            EXPECT_EQ(GrP & 0x08, 0x08) << "D stays set";
        }
}

TEST_F(CpuTest, BinaryArithmeticFlags) {
    struct Case {
        uint8_t opcode, a, m, carry_in, a_out, flags_out; // flags N V Z C
    } cases[] = {
        {0x69, 0x50, 0x50, 0, 0xA0, 0xC0}, {0x69, 0xFF, 0x01, 0, 0x00, 0x03},
        {0x69, 0x80, 0x80, 0, 0x00, 0x43}, {0xE9, 0x50, 0xB0, 1, 0xA0, 0xC0},
        {0xE9, 0x00, 0x01, 1, 0xFF, 0x80}, {0xE9, 0x05, 0x05, 0, 0xFF, 0x80},
    };
    for (const auto& c : cases) {
        ResetMachineForTest();
        Load(0x200, {c.opcode, c.m});
        GrA = c.a;
        GrP = 0x20 | c.carry_in;
        Step();
        EXPECT_EQ(GrA, c.a_out);
        EXPECT_EQ(GrP & 0xC3, c.flags_out) << "op " << int(c.opcode) << " A " << int(c.a);
    }
}

TEST_F(CpuTest, SliceEndsAtLoopCyclesAndAdvancesBothCounters) {
    Load(0x200, {0x4C, 0x00, 0x02}); // JMP $0200: 3 cycles each
    CPU();
    EXPECT_EQ(SimCycles.load(), 2001); // the first instruction reaching 2000
    EXPECT_EQ(TimCycles.load(), 2001);
    EXPECT_EQ(FasCycles, 0);
}

TEST_F(CpuTest, IndirectJumpPageWrap) {
    Load(0x200, {0x6C, 0xFF, 0x12});
    MEM[0x12FF] = 0x34;
    MEM[0x1200] = 0x56;
    MEM[0x1300] = 0x78;
    testing::internal::CaptureStdout();
    Step();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Erreur JMP indirect !!!!\n");
    EXPECT_EQ(GrPC, 0x5634);

    GrPC = 0x200;
    CMOS.store(1);
    testing::internal::CaptureStdout();
    Step();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(GrPC, 0x7834);
}

TEST_F(CpuTest, ZeroPagePointersWrap) {
    MEM[0xFF] = 0x00;
    MEM[0x00] = 0x30;
    MEM[0x3000] = 0x11;
    MEM[0x3005] = 0x22;
    Load(0x200, {0xA1, 0xFF, 0xB1, 0xFF});
    GrX = 0;
    Step();
    EXPECT_EQ(GrA, 0x11);
    GrY = 5;
    Step();
    EXPECT_EQ(GrA, 0x22);
}

TEST_F(CpuTest, CmosAdditions) {
    CMOS.store(1);
    // JMP ($1000,X) with X = 4
    Load(0x200, {0x7C, 0x00, 0x10});
    MEM[0x1004] = 0x00;
    MEM[0x1005] = 0x40;
    GrX = 4;
    Step();
    EXPECT_EQ(GrPC, 0x4000);

    // BIT #$C0 with A = 0: Z set, N and V unchanged
    Load(0x4000, {0x89, 0xC0});
    GrA = 0;
    GrP = 0x20;
    Step();
    EXPECT_EQ(GrP, 0x22);

    // TSB, TRB, STZ, INC A, PHX/PLY, (zp)
    MEM[0x10] = 0x0F;
    MEM[0x20] = 0x00;
    MEM[0x21] = 0x30;
    MEM[0x3000] = 0x5A;
    Load(0x4002, {0x04, 0x10, 0x14, 0x10, 0x64, 0x11, 0x1A, 0xDA, 0x7A, 0xB2, 0x20, 0x80, 0xFE});
    GrA = 0xF0;
    GrX = 0x99;
    MEM[0x11] = 0x77;
    Step(); // TSB $10
    EXPECT_EQ(MEM[0x10], 0xFF);
    EXPECT_TRUE(GrP & 0x02) << "A AND old M was 0";
    Step(); // TRB $10
    EXPECT_EQ(MEM[0x10], 0x0F);
    EXPECT_FALSE(GrP & 0x02);
    Step(); // STZ $11
    EXPECT_EQ(MEM[0x11], 0);
    Step(); // INC A
    EXPECT_EQ(GrA, 0xF1);
    Step(); // PHX
    Step(); // PLY
    EXPECT_EQ(GrY, 0x99);
    EXPECT_EQ(GrSP, 0xFF);
    Step(); // LDA ($20)
    EXPECT_EQ(GrA, 0x5A);
    EXPECT_TRUE(IsTrapped()) << "BRA $FE branches to itself";
    Step();
    EXPECT_EQ(GrPC, 0x400D);
    CMOS.store(0);
    EXPECT_FALSE(IsTrapped()) << "no BRA in NMOS mode";
}

TEST_F(CpuTest, InvalidOpcodesSkipTheirOperandsAndCost99) {
    struct Case {
        uint8_t opcode;
        uint8_t length;
    } cases[] = {{0x80, 2}, {0x5A, 1}, {0xDA, 1}, {0x02, 2}, {0x0C, 3}, {0x9E, 3}, {0xFF, 3}};
    for (const auto& c : cases) {
        ResetMachineForTest();
        Load(0x200, {c.opcode, 0x00, 0x00});
        GrP = 0xE3;
        GrA = 0x12;
        testing::internal::CaptureStdout();
        Step();
        char expected[64];
        std::snprintf(expected, sizeof expected, "---!!! Instruction invalide !!!-%2X --\n",
                      c.opcode);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
        EXPECT_EQ(GrPC, 0x200 + c.length) << int(c.opcode);
        EXPECT_EQ(SimCycles.load(), 99);
        EXPECT_EQ(GrSP, 0xFF);
        EXPECT_EQ(GrP, 0xE3);
        EXPECT_EQ(GrA, 0x12);
    }
    // With CMOS on, $80 is BRA and also costs 99.
    ResetMachineForTest();
    CMOS.store(1);
    Load(0x200, {0x80, 0x10});
    Step();
    EXPECT_EQ(GrPC, 0x212);
    EXPECT_EQ(SimCycles.load(), 99);
}

TEST_F(CpuTest, StatusRegisterOnTheStack) {
    MEM[0xFFFE] = 0x00;
    MEM[0xFFFF] = 0x30;
    Load(0x200, {0x00, 0xEA});
    GrP = 0x20;
    Step(); // BRK
    EXPECT_EQ(GrPC, 0x3000);
    EXPECT_EQ(GrP, 0x34) << "B stays set, I set";
    EXPECT_EQ(MEM[0x1FD], 0x30) << "pushed before I is set";
    EXPECT_EQ(MEM[0x1FF], 0x02);
    EXPECT_EQ(MEM[0x1FE], 0x02) << "return address skips the byte after BRK";

    Load(0x3000, {0xA9, 0x00, 0x48, 0x28, 0x08, 0x40});
    Step(); // LDA #0
    Step(); // PHA
    Step(); // PLP
    EXPECT_EQ(GrP, 0x00) << "PLP of $00 clears bit 5";
    Step(); // PHP
    EXPECT_EQ(MEM[0x100 + GrSP + 1], 0x30);
}

TEST_F(CpuTest, SubroutineReturnAddress) {
    Load(0x200, {0x20, 0x00, 0x30});
    Load(0x3000, {0x60});
    Step();
    EXPECT_EQ(GrPC, 0x3000);
    EXPECT_EQ(MEM[0x1FF], 0x02);
    EXPECT_EQ(MEM[0x1FE], 0x02) << "address of the JSR's last byte";
    Step();
    EXPECT_EQ(GrPC, 0x203);
}

int readsC030 = 0, writesC030 = 0;
uint8_t CountRead(uint8_t) {
    readsC030++;
    return 0x40;
}
void CountWrite(uint8_t, uint8_t) {
    writesC030++;
}

TEST_F(CpuTest, IOPageAccessesRunTheRightHandlers) {
    IOReadHandler savedRead = IOReadBase[3];
    IOWriteHandler savedWrite = IOWriteBase[3];
    IOReadBase[3] = CountRead;
    IOWriteBase[3] = CountWrite;
    Load(0x200, {0x8D, 0x30, 0xC0, 0xEE, 0x30, 0xC0, 0xAD, 0x30, 0xC0, 0x85, 0x30});
    Step(); // STA $C030
    EXPECT_EQ(readsC030, 0);
    EXPECT_EQ(writesC030, 1);
    Step(); // INC $C030
    EXPECT_EQ(readsC030, 1);
    EXPECT_EQ(writesC030, 2);
    Step(); // LDA $C030
    EXPECT_EQ(GrA, 0x40);
    Step(); // STA $30 goes to zero page, no mark
    EXPECT_EQ(MEM[0x30], 0x40);
    EXPECT_EQ(RefMem[0x30], 0);
    IOReadBase[3] = savedRead;
    IOWriteBase[3] = savedWrite;
}

TEST_F(CpuTest, FunctionalTestReachesSuccessTrap) {
    REQUIRE_TEST_DATA(image, "cpu/6502_functional_test.bin");
    auto bytes = ReadFileBytes(image);
    ASSERT_EQ(bytes.size(), 65536u);
    for (uint8_t cmos : {0, 1}) {
        ResetMachineForTest();
        std::memcpy(MEM, bytes.data(), bytes.size());
        CMOS.store(cmos);
        GrPC = 0x0400;
        for (int slice = 0; slice < 200000 && !IsTrapped(); slice++)
            CPU();
        EXPECT_EQ(GrPC, 0x3469) << "CMOS " << int(cmos);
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
    uint16_t address;   // a memory byte to check, 0 for none
    uint8_t value;      // its expected value
};

TEST_F(CpuTest, CmosAdditionsTable) {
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
        ResetMachineForTest();
        CMOS.store(1);
        MEM[0x40] = 0x30;
        MEM[0x41] = 0x12;
        MEM[0x1230] = 0xF0;
        MEM[0x1232] = 0x81;
        MEM[0x52] = 0xC3;
        Load(0x200, c.code);
        GrA = 0x0F;
        GrX = 0x02;
        GrY = 0x03;
        GrP = 0x20;
        while (GrPC < 0x200 + c.code.size())
            Step();
        EXPECT_EQ(GrA, c.a);
        EXPECT_EQ(GrX, c.x);
        EXPECT_EQ(GrY, c.y);
        EXPECT_EQ(GrP, c.p);
        if (c.address) { EXPECT_EQ(MEM[c.address], c.value); }
    }
}

} // namespace
