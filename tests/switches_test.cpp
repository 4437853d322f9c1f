#include <gtest/gtest.h>

#include <cstring>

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
    EXPECT_EQ(m.keyboard.KeyCode.load(), 0xC1);
    EXPECT_EQ(Busr(m, 0xC000), 0xC1);
    EXPECT_EQ(Busr(m, 0xC010), 0);
    EXPECT_EQ(Busr(m, 0xC000), 0x41);
    struct Case {
        uint8_t host, code;
    } cases[] = {{10, 0x8D},  {13, 0x8D},  {28, 0x88},  {29, 0x95}, {27, 0x9B},
                 {'a', 0xC1}, {'z', 0xDA}, {'{', 0xFB}, {127, 0xFF}};
    for (const auto& c : cases) {
        char byte = static_cast<char>(c.host);
        EXPECT_EQ(KeyPressed(m, &byte, 1), 0);
        EXPECT_EQ(m.keyboard.KeyCode.load(), c.code) << int(c.host);
    }
    const char multibyte[] = "\xC3\xA9";
    EXPECT_EQ(KeyPressed(m, multibyte, 2), 1);
    EXPECT_EQ(m.keyboard.KeyCode.load(), 0xFF) << "unchanged";
}

TEST_F(SwitchesTest, PaddlesInIterationMode) {
    m.game.mouseX = 140; // 0.5 of the width
    Busr(m, 0xC070);
    for (int i = 0; i < 128; i++)
        ASSERT_EQ(Busr(m, 0xC064), 0x80) << i;
    EXPECT_EQ(Busr(m, 0xC064), 0);
    m.game.mouseX = 0;
    Busr(m, 0xC070);
    EXPECT_EQ(Busr(m, 0xC064), 0);
    m.game.mouseY = 96;
    Busr(m, 0xC070);
    for (int i = 0; i < 128; i++)
        ASSERT_EQ(Busr(m, 0xC065), 0x80);
    EXPECT_EQ(Busr(m, 0xC065), 0);
}

TEST_F(SwitchesTest, PaddlesInTimeMode) {
    m.game.JoyControl = 1;
    m.game.JoyMaximum = 3060.0f;
    m.game.JoyMode = 1;
    m.game.JoyX = 0.5f;
    m.clock.SimCycles = 10'000;
    Busr(m, 0xC070);
    m.clock.SimCycles = 10'000 + 1530;
    EXPECT_EQ(Busr(m, 0xC064), 0x80);
    m.clock.SimCycles = 10'000 + 1531;
    EXPECT_EQ(Busr(m, 0xC064), 0);
}

TEST_F(SwitchesTest, ButtonsCarryNoise) {
    m.game.mouseB = 1;
    uint8_t pressed = Busr(m, 0xC061);
    EXPECT_TRUE(pressed & 0x80);
    m.game.mouseB = 0;
    for (int i = 0; i < 32; i++)
        EXPECT_FALSE(Busr(m, 0xC061) & 0x80);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Busr(m, 0xC068), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Read TapeGame :8\n");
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
        Busw(m, c.address, 0);
        EXPECT_EQ(c.flag->load(), c.value) << std::hex << c.address;
    }
}

} // namespace
