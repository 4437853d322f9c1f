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
            m.memory.rom[i] = static_cast<uint8_t>(i ^ (i >> 8));
        InitMem(m);
    }
    void Touch(std::initializer_list<uint16_t> switches) {
        for (uint16_t address : switches)
            EXPECT_EQ(ReadBus(m, address), 0x80);
    }
    uint8_t RomAt(uint16_t address) { return m.memory.rom[address - 0xC000]; }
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
        LanguageCard(m).preWrite = 0;
        for (const char* p = c.accesses; *p; p += *p == ' ' ? 1 : 3) {
            if (*p == ' ') continue;
            auto address =
                static_cast<uint16_t>(0xC000 + std::stoi(std::string(p + 1, 2), nullptr, 16));
            if (*p == 'r')
                EXPECT_EQ(ReadBus(m, address), 0x80);
            else
                WriteBus(m, address, 0);
        }
        EXPECT_EQ(LanguageCard(m).writeEnabled, c.enabled) << c.accesses;
    }
}

TEST_F(LanguageCardTest, WritesSwitchTheReadSourceAndBank) {
    WriteBus(m, 0xC08B, 0);
    EXPECT_EQ(LanguageCard(m).readRam, 1);
    EXPECT_EQ(LanguageCard(m).bankOne, 1);
    WriteBus(m, 0xC082, 0);
    EXPECT_EQ(LanguageCard(m).readRam, 0);
    EXPECT_EQ(LanguageCard(m).bankOne, 0);
}

TEST_F(LanguageCardTest, IncrementOfASwitchIsAReadThenAWrite) {
    ResetMachineForTest(m);
    Touch({0xC080});
    m.memory.ram[0x200] = 0xEE; // INC $C083
    m.memory.ram[0x201] = 0x83;
    m.memory.ram[0x202] = 0xC0;
    m.cpu.PC = 0x200;
    Step(m);
    EXPECT_EQ(LanguageCard(m).writeEnabled, 0)
        << "the read sets the pre-write flag, the write clears it";
    EXPECT_EQ(LanguageCard(m).readRam, 1);
    Touch({0xC083});
    m.cpu.PC = 0x200;
    Step(m);
    EXPECT_EQ(LanguageCard(m).writeEnabled, 1) << "the read of INC is the second of two";
}

TEST_F(LanguageCardTest, BanksSwapInThePageTables) {
    Touch({0xC08B, 0xC08B});
    WriteBus(m, 0xD000, 0x12);
    EXPECT_EQ(ReadMemory(m, 0xD000), 0x12);
    Touch({0xC083});
    EXPECT_EQ(LanguageCard(m).ram[0x1000], 0x12);
    EXPECT_EQ(ReadMemory(m, 0xD000), LanguageCard(m).ram[0x0000]);
    Touch({0xC08B});
    EXPECT_EQ(ReadMemory(m, 0xD000), 0x12);
}

TEST_F(LanguageCardTest, WritesUnderRomShowOnceRamIsRead) {
    uint8_t rom = RomAt(0xE000);
    WriteBus(m, 0xE000, 0x34);
    EXPECT_EQ(ReadMemory(m, 0xE000), rom);
    EXPECT_EQ(LanguageCard(m).ram[0x2000], 0x34);
    Touch({0xC080});
    EXPECT_EQ(ReadMemory(m, 0xE000), 0x34);
}

// Without the card (a 48 KiB machine) $D000-$FFFF is the ROM whatever the program writes there
// or touches at $C080-$C08F, which then reads the floating bus.
TEST_F(LanguageCardTest, WithoutTheCardTheRomStays) {
    InstallCard(m, 0, nullptr);
    for (uint16_t address : {0xD000, 0xE123, 0xFFFC}) {
        Touch({});
        ReadBus(m, 0xC083);
        ReadBus(m, 0xC083);
        WriteBus(m, address, static_cast<uint8_t>(~RomAt(address)));
        EXPECT_EQ(ReadMemory(m, address), RomAt(address)) << std::hex << address;
    }
    EXPECT_EQ(LanguageCardOf(m), nullptr);
}

// Taking the card out while it shows its RAM gives the ROM back; putting one in shows the ROM
// until it is switched.
TEST_F(LanguageCardTest, TheCardsPagesLeaveWithIt) {
    Touch({0xC083, 0xC083});
    WriteBus(m, 0xD000, static_cast<uint8_t>(~RomAt(0xD000)));
    InstallCard(m, 0, nullptr);
    EXPECT_EQ(ReadMemory(m, 0xD000), RomAt(0xD000));
    InstallCard(m, 0, MakeLanguageCard());
    m.cards.card[0]->PowerOn(m);
    MapLanguageCard(m);
    EXPECT_EQ(ReadMemory(m, 0xD000), RomAt(0xD000));
    Touch({0xC083});
    EXPECT_EQ(ReadMemory(m, 0xD000), 0) << "a new card's RAM";
}

TEST_F(LanguageCardTest, BackToRomKeepsTheRam) {
    Touch({0xC083});
    WriteBus(m, 0xF000, 0x56);
    Touch({0xC082});
    EXPECT_EQ(ReadMemory(m, 0xF000), RomAt(0xF000));
    EXPECT_EQ(LanguageCard(m).ram[0x3000], 0x56);
    EXPECT_EQ(ReadMemory(m, 0xD000), RomAt(0xD000));
}

} // namespace
