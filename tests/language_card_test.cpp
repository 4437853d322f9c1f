#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "machine/bus.h"
#include "machine/cpu.h"
#include "machine/language_card.h"
#include "test_support.h"

namespace {

class LanguageCardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int i = 0; i < 16384; i++)
            ROM[i] = static_cast<uint8_t>(i ^ (i >> 8));
        InitMem();
        std::memset(RAMLan, 0, sizeof RAMLan);
    }
    static void Touch(std::initializer_list<uint16_t> switches) {
        for (uint16_t address : switches)
            EXPECT_EQ(Busr(address), 0x80);
    }
    static uint8_t RomAt(uint16_t address) { return ROM[address - 0xC000]; }
};

TEST_F(LanguageCardTest, OddReadsTwiceEnableWriting) {
    Touch({0xC081});
    EXPECT_EQ(IOLanWrite, 1) << "still enabled from power-on";
    EXPECT_EQ(IOLanRead, 0);
    Touch({0xC080});
    EXPECT_EQ(IOLanWrite, 0);
    EXPECT_EQ(IOLanRead, 1);
    Touch({0xC083});
    EXPECT_EQ(IOLanWrite, 0);
    EXPECT_EQ(IOLanRead, 1);
    Touch({0xC083});
    EXPECT_EQ(IOLanWrite, 1);
    Touch({0xC080});
    EXPECT_EQ(IOLanWrite, 0);
}

TEST_F(LanguageCardTest, IncrementOfASwitchIsTwoAccesses) {
    ResetMachineForTest();
    Touch({0xC080});
    MEM[0x200] = 0xEE; // INC $C083
    MEM[0x201] = 0x83;
    MEM[0x202] = 0xC0;
    GrPC = 0x200;
    Step();
    EXPECT_EQ(IOLanWrite, 1);
    EXPECT_EQ(IOLanRead, 1);
}

TEST_F(LanguageCardTest, BanksSwapThroughMem) {
    Touch({0xC08B, 0xC08B});
    Busw(0xD000, 0x12);
    EXPECT_EQ(MEM[0xD000], 0x12);
    Touch({0xC083});
    EXPECT_EQ(RAMLan[0x1000], 0x12);
    EXPECT_EQ(MEM[0xD000], RAMLan[0x0000]);
    Touch({0xC08B});
    EXPECT_EQ(MEM[0xD000], 0x12);
}

TEST_F(LanguageCardTest, WritesUnderRomShowOnceRamIsRead) {
    uint8_t rom = RomAt(0xE000);
    Busw(0xE000, 0x34);
    EXPECT_EQ(MEM[0xE000], rom);
    EXPECT_EQ(RAMLan[0x2000], 0x34);
    Touch({0xC080});
    EXPECT_EQ(MEM[0xE000], 0x34);
}

TEST_F(LanguageCardTest, BackToRomKeepsTheRam) {
    Touch({0xC083});
    Busw(0xF000, 0x56);
    Touch({0xC082});
    EXPECT_EQ(MEM[0xF000], RomAt(0xF000));
    EXPECT_EQ(RAMLan[0x3000], 0x56);
    EXPECT_EQ(MEM[0xD000], RomAt(0xD000));
}

} // namespace
