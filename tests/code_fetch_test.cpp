// The interpreter fetches instructions from the memory the page tables show: the language
// card's banks, slot ROM pages, and instructions that run from one page into the next where the
// next is mapped elsewhere.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "cards/language_card.h"
#include "core/machine/bus.h"
#include "core/machine/card.h"
#include "core/machine/cpu.h"
#include "core/machine/machine.h"
#include "test_support.h"

namespace {

// A card whose $Cn00-$CnFF is a page of ROM the test fills.
class RomPageCard : public Card {
  public:
    const char* Name() const override { return "rom page"; }
    uint8_t ReadIO(Machine&, uint8_t) override { return 0; }
    void WriteIO(Machine&, uint8_t, uint8_t) override {}
    const uint8_t* SlotRom() const override { return rom.data(); }
    alignas(256) std::array<uint8_t, 256> rom{};
};

// Bytes at an address: main RAM below $C000; at $D000-$FFFF the language card's RAM, $D000-$DFFF
// of the given bank; at $C100-$C7FF the ROM page of the card in that slot.
struct Bytes {
    uint16_t at;
    std::vector<uint8_t> bytes;
    int bank = 2;
};

struct FetchCase {
    const char* name;
    // $C083 twice: bank 2, $C08B twice: bank 1 (RAM read, writes enabled), before the program.
    uint16_t bankSwitch;
    uint16_t start;
    std::vector<Bytes> program;
    uint8_t a;      // A once the program is at its trap (a JMP to itself)
    uint16_t pc;    // the trap
    int16_t pushed; // the return address on the stack, or -1
};

// Every program ends at a JMP to itself; the bytes a wrong fetch would find (the other bank,
// the page after the one shown in RAM) hold LDA #$99.
const FetchCase FetchCases[] = {
    {"an instruction that ends at $DFFF; the next opcode from $E000",
     0xC083,
     0xDFFD,
     {{0xDFFD, {0xAD, 0x00, 0x03}},
      {0xE000, {0xA9, 0x42, 0x4C, 0x02, 0xE0}},
      {0xD000, {0xA9, 0x99}, 1}},
     0x42,
     0xE002,
     -1},
    {"an operand at $E000 after an opcode at $DFFF, bank 2",
     0xC083,
     0xDFFF,
     {{0xDFFF, {0xA9}}, {0xE000, {0x42, 0x4C, 0x01, 0xE0}}, {0xD000, {0x99}, 1}},
     0x42,
     0xE001,
     -1},
    {"an operand at $E000 after an opcode at $DFFF, bank 1",
     0xC08B,
     0xDFFF,
     {{0xDFFF, {0xA9}, 1}, {0xE000, {0x42, 0x4C, 0x01, 0xE0}}, {0xD000, {0x99}, 2}},
     0x42,
     0xE001,
     -1},
    {"an absolute address across $DFFF and $E000",
     0xC083,
     0xDFFE,
     {{0xDFFE, {0xAD, 0x00}},
      {0xE000, {0x03, 0x4C, 0x01, 0xE0}},
      {0xD000, {0x02}, 1},
      {0x0300, {0x42}}},
     0x42,
     0xE001,
     -1},
    {"a branch at $DFFE taken into $E000's page",
     0xC083,
     0xDFFE,
     {{0xDFFE, {0xD0, 0x02}}, {0xE000, {0xA9, 0x99, 0xA9, 0x42, 0x4C, 0x04, 0xE0}}},
     0x42,
     0xE004,
     -1},
    {"a branch at $DFFE not taken",
     0xC083,
     0xDFFE,
     {{0xDFFE, {0xF0, 0x02}}, {0xE000, {0xA9, 0x42, 0x4C, 0x02, 0xE0}}},
     0x42,
     0xE002,
     -1},
    {"a branch at $DFFF taken back into $DF00's page",
     0xC083,
     0xDFFF,
     {{0xDFFF, {0xD0}},
      {0xE000, {0xF9}},
      {0xDFFA, {0xA9, 0x42, 0x4C, 0xFC, 0xDF}},
      {0xDFFA, {0xA9, 0x99}, 1}},
     0x42,
     0xDFFC,
     -1},
    {"a JSR at $DFFE pushes $E000",
     0xC083,
     0xDFFE,
     {{0xDFFE, {0x20, 0x00}}, {0xE000, {0x03}}, {0x0300, {0xA9, 0x42, 0x4C, 0x02, 0x03}}},
     0x42,
     0x0302,
     static_cast<int16_t>(0xE000)},
    {"an absolute address across $FFFF and $0000",
     0xC083,
     0xFFFE,
     {{0xFFFE, {0xAD, 0x00}}, {0x0000, {0x03, 0x4C, 0x01, 0x00}}, {0x0300, {0x42}}},
     0x42,
     0x0001,
     -1},
    {"LDA $C08B in bank 2: the next opcode from bank 1",
     0xC083,
     0xD100,
     {{0xD100, {0xAD, 0x8B, 0xC0, 0xA9, 0x99}}, {0xD103, {0xA9, 0x42, 0x4C, 0x05, 0xD1}, 1}},
     0x42,
     0xD105,
     -1},
    {"STA $C08B in bank 2: the next opcode from bank 1",
     0xC083,
     0xD100,
     {{0xD100, {0x8D, 0x8B, 0xC0, 0xA9, 0x99}}, {0xD103, {0xA9, 0x42, 0x4C, 0x05, 0xD1}, 1}},
     0x42,
     0xD105,
     -1},
    {"LDA $C081 in bank 2: the next opcode from the ROM",
     0xC083,
     0xD100,
     {{0xD100, {0xAD, 0x81, 0xC0, 0xA9, 0x99}}},
     0x42,
     0xD105,
     -1},
    {"a slot's ROM page",
     0xC083,
     0xC300,
     {{0xC300, {0xA9, 0x42, 0x4C, 0x02, 0xC3}}},
     0x42,
     0xC302,
     -1},
    {"an operand in the next slot's ROM page",
     0xC083,
     0xC3FF,
     {{0xC3FF, {0xA9}}, {0xC400, {0x42, 0x4C, 0x01, 0xC4}}},
     0x42,
     0xC401,
     -1},
};

class CodeFetchTest : public MachineTest {
  protected:
    void SetUp() override {
        ResetMachineForTest(m);
        for (int slot : {3, 4}) {
            auto card = std::make_unique<RomPageCard>();
            pages[slot] = card.get();
            InstallCard(m, slot, std::move(card));
        }
    }

    // The case's program in a cleared machine, the language card switched as it says.
    void Start(const FetchCase& c) {
        ResetMachineForTest(m);
        std::memset(LanguageCardOf(m)->ram, 0, sizeof LanguageCardOf(m)->ram);
        for (RomPageCard* page : pages)
            if (page) page->rom.fill(0);
        // The ROM under the card: what runs after the switch to it at $D100.
        const uint8_t romProgram[] = {0xA9, 0x42, 0x4C, 0x05, 0xD1};
        std::memcpy(m.memory.rom + 0x1103, romProgram, sizeof romProgram);
        for (const Bytes& b : c.program)
            Put(b);
        (void)ReadBus(m, c.bankSwitch);
        (void)ReadBus(m, c.bankSwitch);
        m.cpu.PC = c.start;
    }

    void ExpectTrapped(const FetchCase& c) {
        EXPECT_TRUE(IsTrapped(m));
        EXPECT_EQ(m.cpu.A, c.a);
        EXPECT_EQ(m.cpu.PC, c.pc);
        if (c.pushed >= 0) {
            EXPECT_EQ(m.memory.ram[0x1FF], (c.pushed >> 8) & 0xFF);
            EXPECT_EQ(m.memory.ram[0x1FE], c.pushed & 0xFF);
        }
    }

    void Put(const Bytes& b) {
        for (size_t i = 0; i < b.bytes.size(); i++) {
            auto at = static_cast<uint16_t>(b.at + i);
            if (at >= 0xD000)
                *m.cards.card[0]->BankCell(b.bank, at) = b.bytes[i];
            else if (at >= 0xC100 && at < 0xC800)
                pages[(at >> 8) & 7]->rom[at & 0xFF] = b.bytes[i];
            else
                m.memory.ram[at] = b.bytes[i];
        }
    }

    RomPageCard* pages[8] = {};
};

TEST_F(CodeFetchTest, InstructionsComeFromThePagesShown) {
    ASSERT_NE(LanguageCardOf(m), nullptr);
    for (const FetchCase& c : FetchCases) {
        SCOPED_TRACE(c.name);
        // One instruction a slice: each starts a slice.
        Start(c);
        for (int i = 0; i < 10 && !IsTrapped(m); i++)
            CPU(m, 1);
        ExpectTrapped(c);
        // One slice: each instruction follows another within it.
        Start(c);
        CPU(m, 1000);
        ExpectTrapped(c);
    }
}

} // namespace
