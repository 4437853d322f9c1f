/*
 * Checks the keyboard, paddle, button and video mode addresses at $C000-$C07F as a program meets
 * them. Host input goes in through the key functions or the fields of m.game, and the tests then
 * read the bus and compare the bytes. Many of these reads have effects: $C010 clears the key
 * strobe and $C070 starts the paddle timers, so the order of the reads is part of each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/machine/bus.h"
#include "core/machine/keyboard.h"
#include "core/machine/machine.h"
#include "core/machine/processor_thread.h"
#include "core/machine/switches.h"
#include "core/video/graphic.h"
#include "test_support.h"

namespace {

class SwitchesTest : public MachineTest {
  protected:
    void SetUp() override { ResetMachineForTest(m); }
};

TEST_F(SwitchesTest, KeyLatchAndStrobe) {
    char a = 'A';
    EXPECT_EQ(KeyPressed(m, &a, 1), 0);
    // 'A' is $41 and the latch holds it with bit 7, the strobe, set: $C1. The read of $C010 below
    // clears that bit, which leaves $41.
    EXPECT_EQ(m.keyboard.KeyCode.load(), 0xC1);
    EXPECT_EQ(ReadBus(m, 0xC000), 0xC1);
    EXPECT_EQ(ReadBus(m, 0xC010), 0);
    EXPECT_EQ(ReadBus(m, 0xC000), 0x41);
    struct Case {
        uint8_t host, code;
    } cases[] = {{10, 0x8D},  {13, 0x8D},  {28, 0x88},  {29, 0x95}, {27, 0x9B},
                 {'a', 0xC1}, {'z', 0xDA}, {'{', 0xFB}, {127, 0xFF}};
    for (const auto& c : cases) {
        char byte = static_cast<char>(c.host);
        EXPECT_EQ(KeyPressed(m, &byte, 1), 0);
        EXPECT_EQ(m.keyboard.KeyCode.load(), c.code) << int(c.host);
    }
    // One character in two bytes is refused with 1, so the latch keeps $FF from the last row of
    // the table.
    const char multibyte[] = "\xC3\xA9";
    EXPECT_EQ(KeyPressed(m, multibyte, 2), 1);
    EXPECT_EQ(m.keyboard.KeyCode.load(), 0xFF) << "unchanged";
}

// What a program reading the keyboard sees: each key at $C000 until it clears the strobe.
std::string ReadKeys(Machine& m) {
    std::string read;
    // Clearing the strobe lets the next waiting key into the latch, so the loop ends once nothing
    // is left to type.
    while (ReadBus(m, 0xC000) & 0x80) {
        read += static_cast<char>(ReadBus(m, 0xC000) & 0x7F);
        ReadBus(m, 0xC010);
    }
    return read;
}

TEST_F(SwitchesTest, KeysTypedAheadWaitForTheProgramInOrder) {
    for (char c : std::string("RUN\r"))
        TypeAhead(m, static_cast<uint8_t>(AppleKeyCode(&c, 1)), false);
    EXPECT_EQ(m.keyboard.typedAhead.size(), 3u) << "R latched, U N Return waiting";
    EXPECT_EQ(ReadKeys(m), "RUN\r");

    // Codes $C1 to $D4 are A to T. A goes to the latch, B to Q fill the 16 places, and R, S and T
    // are lost.
    for (int i = 0; i < 20; i++)
        TypeAhead(m, static_cast<uint8_t>(0xC1 + i), false);
    EXPECT_EQ(ReadKeys(m), "ABCDEFGHIJKLMNOPQ") << "the latch and 16 waiting, the rest dropped";

    TypeAhead(m, 0xC1, false);
    TypeAhead(m, 0xC1, true);
    EXPECT_EQ(ReadKeys(m), "A") << "a repeat while a key waits is dropped";
    TypeAhead(m, 0xC2, true);
    EXPECT_EQ(ReadKeys(m), "B") << "a repeat with nothing waiting is typed";
}

TEST_F(SwitchesTest, APasteFollowsTheTypedKeysAndResetForgetsBoth) {
    TypeAhead(m, 0xD8, false); // X
    PasteAhead(m, "10 END\n");
    // X holds the latch, so all 7 characters of the paste still wait.
    EXPECT_EQ(m.keyboard.pasteLeft.load(), 7u);
    EXPECT_EQ(ReadKeys(m), "X10 END\r");
    EXPECT_EQ(m.keyboard.pasteLeft.load(), 0u);

    TypeAhead(m, 0xD8, false);
    TypeAhead(m, 0xD9, false);
    PasteAhead(m, "LIST\n");
    ResetMachine(m);
    // Clears the strobe of a key that may still be latched, so that ReadKeys would show just what
    // was left waiting.
    ReadBus(m, 0xC010);
    EXPECT_EQ(ReadKeys(m), "") << "the Reset key empties the queue";
    EXPECT_EQ(m.keyboard.pasteLeft.load(), 0u);
}

TEST_F(SwitchesTest, PaddlesInIterationMode) {
    m.game.mouseX = 140; // 0.5 of the width
    ReadBus(m, 0xC070);
    // Here the timer counts reads, not cycles: half the width gives 128 reads with bit 7 set, then
    // 0.
    for (int i = 0; i < 128; i++)
        ASSERT_EQ(ReadBus(m, 0xC064), 0x80) << i;
    EXPECT_EQ(ReadBus(m, 0xC064), 0);
    m.game.mouseX = 0;
    ReadBus(m, 0xC070);
    EXPECT_EQ(ReadBus(m, 0xC064), 0);
    m.game.mouseY = 96;
    ReadBus(m, 0xC070);
    for (int i = 0; i < 128; i++)
        ASSERT_EQ(ReadBus(m, 0xC065), 0x80);
    EXPECT_EQ(ReadBus(m, 0xC065), 0);
}

TEST_F(SwitchesTest, PaddlesInTimeMode) {
    m.game.JoyControl = 1;
    m.game.JoyMaximum = 3060.0f;
    m.game.JoyMode = 1;
    m.game.JoyX = 0.5f;
    m.clock.EmulatedCycles = 10'000;
    ReadBus(m, 0xC070);
    // Half of JoyMaximum is 1530 cycles: bit 7 is still set when exactly that many have passed and
    // clear one cycle later.
    m.clock.EmulatedCycles = 10'000 + 1530;
    EXPECT_EQ(ReadBus(m, 0xC064), 0x80);
    m.clock.EmulatedCycles = 10'000 + 1531;
    EXPECT_EQ(ReadBus(m, 0xC064), 0);
}

// $C060-$C067 drive bit 7 alone (the Apple ][ reference manual's game I/O connector); the
// other bits are the floating bus, here all RAM's $A5. $C068-$C06F repeat them. With nothing
// plugged in, the buttons are up and the paddle timers never run out (PDL reads 255); paddles 2
// and 3 have nothing behind them in any mode.
TEST_F(SwitchesTest, GamePortInputsAreBit7OverTheFloatingBus) {
    std::memset(m.memory.ram, 0xA5, sizeof m.memory.ram);
    m.game.mouseB = 1;
    EXPECT_EQ(ReadBus(m, 0xC061), 0xA5);
    EXPECT_EQ(ReadBus(m, 0xC069), 0xA5);
    m.game.mouseB = 0;
    // $A5 without bit 7 is $25, so a released button changes that bit alone.
    EXPECT_EQ(ReadBus(m, 0xC061), 0x25);
    EXPECT_EQ(ReadBus(m, 0xC066), 0xA5);
    m.game.JoyMode = GamePort::Unplugged;
    m.game.mouseB = 7;
    ReadBus(m, 0xC070);
    // 300 reads go past the 255 at which PDL gives up.
    for (int i = 0; i < 300; i++)
        for (uint16_t address = 0xC061; address <= 0xC067; address++)
            ASSERT_EQ(ReadBus(m, address), address < 0xC064 ? 0x25 : 0xA5) << std::hex << address;
}

TEST_F(SwitchesTest, ModeSwitchesSetTheirFlags) {
    struct Case {
        uint16_t address;
        std::atomic<uint8_t>* flag;
        uint8_t value;
    } cases[] = {{0xC050, &m.video.Graph_Text, 1}, {0xC051, &m.video.Graph_Text, 0},
                 {0xC055, &m.video.PageSwitch, 1}, {0xC054, &m.video.PageSwitch, 0},
                 {0xC057, &m.video.Lo_HiGraph, 1}, {0xC056, &m.video.Lo_HiGraph, 0}};
    for (const auto& c : cases) {
        // The same 0 is written to each address, so the address alone picks the flag's value.
        WriteBus(m, c.address, 0);
        EXPECT_EQ(c.flag->load(), c.value) << std::hex << c.address;
    }
}

} // namespace
