// The cards' ROM pages and I/O lines in the slots of the layout.
#include <gtest/gtest.h>

#include <cstring>

#include "cards/disk_ii/disk.h"
#include "core/machine/builtin_firmware.h"
#include "core/machine/bus.h"
#include "core/machine/card.h"
#include "core/machine/machine.h"
#include "disk_controller.h"
#include "test_support.h"

namespace {

// The cards' ROM pages and I/O lines where the layout puts them, on the built-in firmware.
class SlotPagesTest : public MachineTest {
  protected:
    void SetUp() override {
        ResetMachineForTest(m);
        std::memcpy(m.memory.rom, BuiltinRom, sizeof m.memory.rom);
        InitMem(m);
        InitDisk(Disk6(m));
    }
    // Compares through the processor's read page table, without a bus access that could work a
    // switch.
    bool PageIs(uint16_t page, const uint8_t* bytes) {
        return std::memcmp(m.memory.read[page >> 8], bytes, 0x100) == 0;
    }
    // The built-in image begins at $C000, so 0x600 is its page for $C600.
    const uint8_t* bootRom = BuiltinRom + 0x600;
    const uint8_t zeros[0x100] = {};
};

TEST_F(SlotPagesTest, TheDiskIIBootRomAndSwitchesFollowTheCard) {
    EXPECT_TRUE(PageIs(0xC600, bootRom));
    ReadBus(m, 0xC0E9);
    EXPECT_EQ(Disk6(m).Drive1.MotorOn, 1) << "slot 6 turns the motor on";
    ReadBus(m, 0xC0E8);

    // The same card moves to slot 5: its boot ROM must appear at $C500 and its lines at $C0D0,
    // while slot 6 loses both.
    SlotLayout layout = DefaultSlotLayout();
    layout[5] = "Disk II";
    layout[6] = "";
    InstallCards(m, layout);
    EXPECT_TRUE(PageIs(0xC500, bootRom));
    EXPECT_TRUE(PageIs(0xC600, zeros)) << "the image's page is the card's, not the slot's";
    EXPECT_EQ(DiskIIInSlot(m, 6), nullptr);
    ASSERT_NE(DiskIIInSlot(m, 5), nullptr);
    ReadBus(m, 0xC0E9);
    // The motor is looked up in the card now in slot 5, to show that the old address no longer
    // reaches it.
    EXPECT_EQ(DiskIIInSlot(m, 5)->Drive1.MotorOn, 0) << "nothing answers in slot 6";
    ReadBus(m, 0xC0D9);
    EXPECT_EQ(DiskIIInSlot(m, 5)->Drive1.MotorOn, 1) << "slot 5 does";

    layout[5] = "";
    InstallCards(m, layout);
    EXPECT_TRUE(PageIs(0xC500, zeros));
    EXPECT_TRUE(PageIs(0xC600, zeros)) << "no Disk II, no boot ROM";
    // Mapping memory again must not bring back the boot ROM page that the firmware image itself
    // holds at $C600.
    InitMem(m);
    EXPECT_TRUE(PageIs(0xC600, zeros)) << "also after a power-on";
}

} // namespace
