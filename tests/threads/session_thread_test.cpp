// Freezing and unfreezing while the processor thread runs a program that drives the disk.
#include <gtest/gtest.h>

#include <cstring>

#include "../session_fixtures.h"
#include "core/machine/emulation.h"
#include "core/platform/threads.h"
#include "core/session/session.h"
#include "disk_controller.h"

namespace {

using namespace session_test;

// Freezes a running machine once, then restores that state 20 times while the processor thread
// keeps running between restores. The program at $0200 moves the head and counts its passes in
// $0301, so memory, cycle count and head position each show whether a restore took effect.
class SessionThreadTest : public MachineTest {
  protected:
    void SetUp() override {
        ResetDrives(m);
        // Steps the head inward, reads a nibble and stores it, over and over.
        const uint8_t program[] = {0xAD, 0xE1, 0xC0, 0xAD, 0xE3, 0xC0, 0xAD, 0xE5,
                                   0xC0, 0xAD, 0xE7, 0xC0, 0xAD, 0xEC, 0xC0, 0x8D,
                                   0x00, 0x03, 0xEE, 0x01, 0x03, 0x4C, 0x00, 0x02};
        std::memcpy(m.memory.ram + 0x200, program, sizeof program);
        Captured([&] { PutList(m, Disk6(m).Drive1, {MakeDsk(dir, "disk.dsk", 40, 1)}, 0); });
        StartProcessorForTest(m, 0x200);
    }
    void TearDown() override { StopProcessorForTest(m); }
    void RunCycles(int64_t cycles) {
        // Read afresh on each call, because a restore sets the cycle count back.
        int64_t start = m.clock.EmulatedCycles.load();
        while (m.clock.EmulatedCycles.load() < start + cycles)
            platform::snooze(100);
    }
    TempDir dir;
    // Initialised from dir, so it must stay declared after it.
    std::string session = dir.File("state.frz");
};

TEST_F(SessionThreadTest, TheMachineGoesOnFromEachRestoredState) {
    RunCycles(20000);
    uint8_t counter = 0;
    int64_t cycles = 0;
    int32_t halfTrack = 0;
    ChangeMachine(m, [&](Machine& m) {
        // Freezing and noting the values in one command keeps a slice from running between them,
        // so they match the saved state.
        ASSERT_EQ(FreezeSession(m, session), 0);
        counter = m.memory.ram[0x301];
        cycles = m.clock.EmulatedCycles.load();
        halfTrack = Disk6(m).Drive1.HalfTrack.load();
    });
    for (int i = 0; i < 20; i++) {
        RunCycles(20000);
        ChangeMachine(m, [&](Machine& m) {
            // Checked within the restoring command, before the program can change the counter
            // again.
            Captured([&] { EXPECT_EQ(RestoreSession(m, session), 0); });
            EXPECT_EQ(m.memory.ram[0x301], counter);
            EXPECT_EQ(m.clock.EmulatedCycles.load(), cycles);
            EXPECT_EQ(Disk6(m).Drive1.HalfTrack.load(), halfTrack);
        });
    }
    // The last restore put the count back to cycles, so this run must take it at least 20000
    // further.
    RunCycles(20000);
    ChangeMachine(m, [&](Machine& m) {
        EXPECT_GE(m.clock.EmulatedCycles.load(), cycles + 20000)
            << "the program ran on after the last restore";
        EXPECT_LE(Disk6(m).Drive1.HalfTrack.load(), 2 * Disk6(m).Drive1.TrackCount - 2);
    });
}

} // namespace
