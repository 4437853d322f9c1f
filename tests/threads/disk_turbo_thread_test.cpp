// Turbodisk on a running, paced processor thread: unpaced while the disk turns, paced again
// once Turbodisk is turned off from another thread, as the configuration window does.
#include <gtest/gtest.h>

#include <cstring>

#include "../disk_fixtures.h"
#include "core/machine/bus.h"
#include "core/machine/cpu.h"
#include "core/machine/devices.h"
#include "core/machine/processor_thread.h"
#include "core/platform/threads.h"
#include "disk_controller.h"

namespace {

class DiskTurboThreadTest : public DiskTest {
  protected:
    void SetUp() override {
        DiskTest::SetUp();
        ResetMachineForTest(m);
        InitDisk(Disk6(m));
        m.clock.UnpacedRule.store(CardsWantUnpaced); // as StartMachine sets it
        // Motor on, then a loop that reads a nibble now and then.
        const uint8_t program[] = {0xAD, 0xE9, 0xC0,  // LDA $C0E9
                                   0xA2, 0x00,        // LDX #0
                                   0xCA, 0xD0, 0xFD,  // DEX; BNE *-1
                                   0xAD, 0xEC, 0xC0,  // LDA $C0EC
                                   0x4C, 0x03, 0x02}; // JMP $0203
        std::memcpy(m.memory.ram + 0x200, program, sizeof program);
        Traced([&] {
            Disk6(m).Drive1.LoadPlaylist(m, {Make(PatternDsk(35, 1))});
            return 0;
        });
        StartProcessorForTest(m, 0x200);
        m.clock.Pacing = true;
        AnchorStartTime(m);
    }
    void TearDown() override { StopProcessorForTest(m); }
};

void WaitForCycles(Machine& m, int64_t target) {
    while (m.clock.EmulatedCycles.load() < target)
        platform::snooze(100);
}

TEST_F(DiskTurboThreadTest, RunsUnpacedWhileTheDiskTurnsAndPacedWithoutTurbodisk) {
    WaitForCycles(m, 3'000'000); // three emulated seconds: paced, this would take three real ones
    EXPECT_LT(m.clock.PacedCycles.load(), 10'000) << "the pacing counter stood still";
    EXPECT_EQ(Disk6(m).Drive1.MotorOn.load(), 1);
    EXPECT_EQ(Disk6(m).Drive1.MotorChanged.exchange(0), 1); // what the pulse takes, meanwhile
    m.diskSettings.turbo = 0;
    int64_t cycles = m.clock.EmulatedCycles.load();
    WaitForCycles(m, cycles + 20'000);
    EXPECT_GT(m.clock.PacedCycles.load(), 10'000) << "paced again: the slices count";
}

} // namespace
