#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cards/language_card.h"
#include "core/machine/bus.h"
#include "core/machine/cpu.h"
#include "core/machine/machine.h"
#include "test_support.h"

namespace {

class LanguageCardTest : public MachineTest {
  protected:
    void SetUp() override {
        for (int i = 0; i < 16384; i++)
            m.ROM[i] = static_cast<uint8_t>(i ^ (i >> 8));
        InitMem(m);
    }
    void Touch(std::initializer_list<uint16_t> switches) {
        for (uint16_t address : switches)
            EXPECT_EQ(ReadBus(m, address), 0x80);
    }
    uint8_t RomAt(uint16_t address) { return m.ROM[address - 0xC000]; }
};

// Accesses to the switch from power-on ("r83" a read of $C083, "w83" a write) and whether
// writing to the card ends up enabled.
struct WriteEnableCase {
    const char* accesses;
    uint8_t enabled;
};

const WriteEnableCase WriteEnableCases[] = {
    {"r81", 1},             // still enabled from power-on
    {"r80", 0},             // an even access disables
    {"r80 r83", 0},         // one odd read is not enough
    {"r80 r83 r83", 1},     // two in a row enable
    {"r80 r81 r8B", 1},     // of either mode and either bank
    {"r80 r83 r83 r80", 0}, // and the next even access disables again
    {"r80 r83 r82 r83", 0}, // an even access between the two breaks the pair
    {"r80 w83 w83", 0},     // writes do not count
    {"r80 r83 w83 r83", 0}, // and break the pair
    {"r80 w83 r83 r83", 1}, // two reads after a write still enable
    {"r80 r83 r83 w83", 1}, // an odd write never disables
    {"r80 r83 r83 w80", 0}, // an even write does
};

TEST_F(LanguageCardTest, OnlyTwoSuccessiveOddReadsEnableWriting) {
    for (const WriteEnableCase& c : WriteEnableCases) {
        InitMem(m);
        m.lc.IOLanWriteBis = 0;
        for (const char* p = c.accesses; *p; p += *p == ' ' ? 1 : 3) {
            if (*p == ' ') continue;
            auto address =
                static_cast<uint16_t>(0xC000 + std::stoi(std::string(p + 1, 2), nullptr, 16));
            if (*p == 'r')
                EXPECT_EQ(ReadBus(m, address), 0x80);
            else
                WriteBus(m, address, 0);
        }
        EXPECT_EQ(m.lc.IOLanWrite, c.enabled) << c.accesses;
    }
}

TEST_F(LanguageCardTest, WritesSwitchTheReadSourceAndBank) {
    WriteBus(m, 0xC08B, 0);
    EXPECT_EQ(m.lc.IOLanRead, 1);
    EXPECT_EQ(m.lc.IOLanPage, 1);
    WriteBus(m, 0xC082, 0);
    EXPECT_EQ(m.lc.IOLanRead, 0);
    EXPECT_EQ(m.lc.IOLanPage, 0);
}

TEST_F(LanguageCardTest, IncrementOfASwitchIsAReadThenAWrite) {
    ResetMachineForTest(m);
    Touch({0xC080});
    m.MEM[0x200] = 0xEE; // INC $C083
    m.MEM[0x201] = 0x83;
    m.MEM[0x202] = 0xC0;
    m.cpu.GrPC = 0x200;
    Step(m);
    EXPECT_EQ(m.lc.IOLanWrite, 0) << "the read sets the pre-write flag, the write clears it";
    EXPECT_EQ(m.lc.IOLanRead, 1);
    Touch({0xC083});
    m.cpu.GrPC = 0x200;
    Step(m);
    EXPECT_EQ(m.lc.IOLanWrite, 1) << "the read of INC is the second of two";
}

TEST_F(LanguageCardTest, BanksSwapThroughMem) {
    Touch({0xC08B, 0xC08B});
    WriteBus(m, 0xD000, 0x12);
    EXPECT_EQ(m.MEM[0xD000], 0x12);
    Touch({0xC083});
    EXPECT_EQ(m.lc.RAMLan[0x1000], 0x12);
    EXPECT_EQ(m.MEM[0xD000], m.lc.RAMLan[0x0000]);
    Touch({0xC08B});
    EXPECT_EQ(m.MEM[0xD000], 0x12);
}

TEST_F(LanguageCardTest, WritesUnderRomShowOnceRamIsRead) {
    uint8_t rom = RomAt(0xE000);
    WriteBus(m, 0xE000, 0x34);
    EXPECT_EQ(m.MEM[0xE000], rom);
    EXPECT_EQ(m.lc.RAMLan[0x2000], 0x34);
    Touch({0xC080});
    EXPECT_EQ(m.MEM[0xE000], 0x34);
}

TEST_F(LanguageCardTest, BackToRomKeepsTheRam) {
    Touch({0xC083});
    WriteBus(m, 0xF000, 0x56);
    Touch({0xC082});
    EXPECT_EQ(m.MEM[0xF000], RomAt(0xF000));
    EXPECT_EQ(m.lc.RAMLan[0x3000], 0x56);
    EXPECT_EQ(m.MEM[0xD000], RomAt(0xD000));
}

} // namespace
