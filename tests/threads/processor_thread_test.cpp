#include <gtest/gtest.h>

#include <cstring>

#include "core/machine/bus.h"
#include "core/machine/cpu.h"
#include "core/machine/emulation.h"
#include "core/machine/machine.h"
#include "core/machine/processor_thread.h"
#include "core/platform/threads.h"
#include "test_support.h"

namespace {

// A fake clock that advances only when the pacing sleeps.
std::atomic<int64_t> fakeNowUsecs{0};
std::atomic<int> fakeSleeps{0};
// When set, the next sleep notes the cycle count it happens at.
std::atomic<bool> noteNextSleep{false};
std::atomic<int64_t> cyclesAtNotedSleep{0};
int64_t FakeClock() {
    return fakeNowUsecs.load();
}
void FakeSleep(Machine& m, int64_t usecs) {
    if (noteNextSleep.exchange(false)) cyclesAtNotedSleep = m.clock.EmulatedCycles.load();
    fakeSleeps++;
    fakeNowUsecs += usecs;
}

class PacingTest : public MachineTest {
  protected:
    void SetUp() override {
        ResetMachineForTest(m);
        m.clock.PacingClockUsecs = FakeClock;
        m.clock.PacingSleep = FakeSleep;
        fakeNowUsecs = 1'000'000'000;
        fakeSleeps = 0;
        AnchorStartTime(m);
    }
};

TEST_F(PacingTest, SleepsOnceForTheWholeLead) {
    m.clock.PacedCycles = 51'024; // 50 ms ahead at 1,020,484 cycles a second, less 0.2 us
    PaceToRealTime(m);
    EXPECT_EQ(fakeSleeps.load(), 1);
    EXPECT_EQ(fakeNowUsecs.load(), 1'000'000'000 + 49'999);
    fakeSleeps = 0;
    PaceToRealTime(m);
    EXPECT_EQ(fakeSleeps.load(), 0) << "behind or level: no sleep";
    m.clock.PacedCycles += 5'102; // 5 ms ahead
    PaceToRealTime(m);
    EXPECT_EQ(fakeSleeps.load(), 0) << "a lead under 8 ms is not worth a wake-up";
}

TEST_F(PacingTest, CatchUpLimitSnapsBackWithoutSleeping) {
    m.clock.PacedCycles = 600'000LL * 1000; // 600 s ahead
    PaceToRealTime(m);
    EXPECT_EQ(fakeSleeps.load(), 0);
    EXPECT_EQ(m.clock.PacedCycles.load(), 0);
}

TEST_F(PacingTest, SpeedChangeReanchorsAndBadSpeedsBecomeOneMegahertz) {
    SetSpeed(m, 8000);
    m.clock.PacedCycles = 8000LL * 10'000; // 10 s of emulated time at 8 MHz
    AnchorStartTime(m);
    SetSpeed(m, 1);
    EXPECT_EQ(m.clock.CyclesPerSlice.load(), 2);
    PaceToRealTime(m);
    EXPECT_EQ(fakeSleeps.load(), 0) << "re-anchored: no wait after slowing down";
    for (int bad : {0, -5, 8001}) {
        SetSpeed(m, bad);
        EXPECT_EQ(m.clock.Speed.load(), 1000);
        EXPECT_EQ(m.clock.CyclesPerSlice.load(), 2000);
    }
}

// A paced emulation thread on the fake clock: ten seconds of pause are not caught up after the
// resume.
TEST_F(PacingTest, AResumeAfterALongPauseGivesNoBurst) {
    m.memory.ram[0x200] = 0x4C; // JMP $0200
    m.memory.ram[0x201] = 0x00;
    m.memory.ram[0x202] = 0x02;
    StartProcessorForTest(m, 0x200);
    m.clock.Pacing = true;
    while (fakeSleeps.load() < 5)
        platform::snooze(100);
    m.emulation->SetRunning(false);
    int64_t cycles = 0;
    ChangeMachine(m, [&cycles](Machine& m) { cycles = m.clock.EmulatedCycles.load(); });
    fakeNowUsecs += 10'000'000;
    noteNextSleep = true;
    m.emulation->SetRunning(true);
    while (noteNextSleep.load())
        platform::snooze(100);
    StopProcessorForTest(m);
    EXPECT_LT(cyclesAtNotedSleep.load() - cycles, 50'000)
        << "at most a few slices before it sleeps again";
}

} // namespace
