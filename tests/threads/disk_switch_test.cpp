// Image switches while the processor thread steps the head and reads nibbles.
#include <gtest/gtest.h>

#include <cstring>

#include "../disk_fixtures.h"
#include "core/machine/bus.h"
#include "core/machine/cpu.h"
#include "core/machine/emulation.h"
#include "core/machine/processor_thread.h"
#include "core/platform/threads.h"
#include "disk_controller.h"

namespace {

// Switches disk images under a moving head and checks that head and read position stay inside the
// new image. The processor thread loops through a program at $0200 while the test thread watches
// the cycle counter and makes its changes through ChangeMachine. Memory and playlist are filled
// before the processor starts, so the setup needs no such command.
class DiskSwitchThreadTest : public DiskTest {
  protected:
    void SetUp() override {
        DiskTest::SetUp();
        ResetMachineForTest(m);
        InitDisk(Disk6(m));
        // Steps the head inward, each phase on and off in turn, and reads a nibble, over and
        // over.
        const uint8_t program[] = {0xAD, 0xE3, 0xC0, 0xAD, 0xE2, 0xC0, 0xAD, 0xE5, 0xC0,
                                   0xAD, 0xE4, 0xC0, 0xAD, 0xE7, 0xC0, 0xAD, 0xE6, 0xC0,
                                   0xAD, 0xE1, 0xC0, 0xAD, 0xE0, 0xC0, 0xAD, 0xEC, 0xC0,
                                   0x8D, 0x00, 0x03, 0x4C, 0x00, 0x02};
        std::memcpy(m.memory.ram + 0x200, program, sizeof program);
        std::vector<std::string> files{Make(PatternDsk(40, 1), "big.dsk"),
                                       Make(PatternNib(2), "disk.nib"),
                                       Make(PatternDsk(35, 3), "small.dsk")};
        Traced([&] {
            Disk6(m).Drive1.LoadPlaylist(m, files);
            return 0;
        });
        StartProcessorForTest(m, 0x200);
    }
    void TearDown() override { StopProcessorForTest(m); }
};

TEST_F(DiskSwitchThreadTest, TheHeadStaysInsideEveryImage) {
    int64_t cycles = m.clock.EmulatedCycles.load();
    // i % 3 runs 1, 2, 0, so the 60th switch ends on image 0, built with 40 tracks.
    for (int i = 1; i <= 60; i++) {
        // One pass of the program takes 43 cycles, so the head gets some 465 passes between
        // switches.
        while (m.clock.EmulatedCycles.load() < cycles + 20000)
            platform::snooze(100);
        cycles = m.clock.EmulatedCycles.load();
        ChangeMachine(m, [&](Machine& m) {
            EXPECT_EQ(Traced([&] { return Disk6(m).Drive1.SwitchImage(m, i % 3); }), 0);
        });
        ChangeMachine(m, [](Machine& m) {
            // Two half tracks make a track: with a TrackCount of 40 the limit is 78, and 78 / 2 =
            // 39 is the last track.
            EXPECT_LE(Disk6(m).Drive1.HalfTrack.load(), 2 * Disk6(m).Drive1.TrackCount - 2);
            EXPECT_LT(Disk6(m).Drive1.BitPosition,
                      Disk6(m).Drive1.TrackBits[Disk6(m).Drive1.HalfTrack.load() / 2]);
        });
    }
    EXPECT_GT(Disk6(m).Drive1.HalfTrack.load(), 60) << "the program stepped the head inward";
}

} // namespace
