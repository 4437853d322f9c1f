#include <gtest/gtest.h>

#include <cstring>

#include "machine/bus.h"
#include "machine/cpu.h"
#include "machine/machine.h"
#include "machine/processor_thread.h"
#include "platform/threads.h"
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
    if (noteNextSleep.exchange(false)) cyclesAtNotedSleep = m.clock.SimCycles.load();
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

TEST_F(PacingTest, SleepsInTwentyMillisecondStepsWhileAhead) {
    m.clock.TimCycles = 50'000; // 50 ms ahead at 1 MHz
    PaceToRealTime(m);
    EXPECT_EQ(fakeSleeps.load(), 3); // 20, 40, 60 ms >= 50
    fakeSleeps = 0;
    PaceToRealTime(m);
    EXPECT_EQ(fakeSleeps.load(), 0) << "behind or level: no sleep";
}

TEST_F(PacingTest, CatchUpLimitSnapsBackWithoutSleeping) {
    m.clock.TimCycles = 600'000LL * 1000; // 600 s ahead
    PaceToRealTime(m);
    EXPECT_EQ(fakeSleeps.load(), 0);
    EXPECT_EQ(m.clock.TimCycles.load(), 0);
}

TEST_F(PacingTest, SpeedChangeReanchorsAndBadSpeedsBecomeOneMegahertz) {
    SetSpeed(m, 8000);
    m.clock.TimCycles = 8000LL * 10'000; // 10 s of emulated time at 8 MHz
    AnchorStartTime(m);
    SetSpeed(m, 1);
    EXPECT_EQ(m.clock.LoopCycles.load(), 2);
    PaceToRealTime(m);
    EXPECT_EQ(fakeSleeps.load(), 0) << "re-anchored: no wait after slowing down";
    for (int bad : {0, -5, 8001}) {
        SetSpeed(m, bad);
        EXPECT_EQ(m.clock.Speed.load(), 1000);
        EXPECT_EQ(m.clock.LoopCycles.load(), 2000);
    }
}

// Tests of the real processor thread, spinning on JMP $0200.
class ProcessorThreadTest : public MachineTest {
  protected:
    void SetUp() override {
        ResetMachineForTest(m);
        m.MEM[0x200] = 0x4C;
        m.MEM[0x201] = 0x00;
        m.MEM[0x202] = 0x02;
        StartProcessorForTest(m, 0x200);
    }
    void TearDown() override { StopProcessorForTest(m); }
};

void WaitForProgress(Machine& m, int64_t from) {
    while (m.clock.SimCycles.load() == from)
        platform::snooze(100);
}

TEST_F(ProcessorThreadTest, PauseStopsBetweenSlicesAndResumeGoesOn) {
    EXPECT_EQ(SwitchCPU(m, true), 0) << "already running";
    ASSERT_EQ(SwitchCPU(m, false), 0);
    EXPECT_EQ(m.clock.Pause.load(), 1);
    EXPECT_EQ(SwitchCPU(m, false), 0) << "already paused";
    int64_t cycles = m.clock.SimCycles.load();
    EXPECT_EQ(m.cpu.FasCycles, 0);
    EXPECT_EQ(m.cpu.GrPC, 0x200);
    platform::snooze(20000);
    EXPECT_EQ(m.clock.SimCycles.load(), cycles) << "a paused processor does not run";
    // A suspension lifted by another thread keeps the pause.
    platform::resume_thread(m.clock.ThreadCPU);
    platform::snooze(20000);
    EXPECT_EQ(m.clock.SimCycles.load(), cycles);
    ASSERT_EQ(SwitchCPU(m, true), 0);
    WaitForProgress(m, cycles);
    EXPECT_EQ(m.clock.Pause.load(), 0);
}

TEST_F(ProcessorThreadTest, SuspensionFallsAtASliceEnd) {
    for (int i = 0; i < 20; i++) {
        platform::suspend_thread(m.clock.ThreadCPU);
        int64_t cycles = m.clock.SimCycles.load();
        EXPECT_EQ(cycles % 2001, 0) << "whole slices of JMP $0200 only";
        platform::snooze(1000);
        EXPECT_EQ(m.clock.SimCycles.load(), cycles);
        platform::resume_thread(m.clock.ThreadCPU);
    }
}

TEST_F(ProcessorThreadTest, ResetOfAPausedMachineLeavesItRunning) {
    SwitchCPU(m, false);
    m.MEM[0xFFFC] = 0x00;
    m.MEM[0xFFFD] = 0x02;
    m.cpu.GrA = 0x55;
    InterCPU(m, 1);
    EXPECT_EQ(m.clock.Pause.load(), 0);
    SwitchCPU(m, false);
    EXPECT_EQ(m.cpu.GrA, 0);
    EXPECT_EQ(m.cpu.GrPC, 0x200);
    SwitchCPU(m, true);
}

TEST_F(ProcessorThreadTest, HoldStopsAtTheTargetCycleAndSurvivesAPause) {
    int64_t target = m.clock.SimCycles.load() + 100'000;
    HoldAt(m, target);
    RunToHold(m);
    EXPECT_TRUE(IsHeld(m));
    int64_t cycles = m.clock.SimCycles.load();
    EXPECT_GE(cycles, target);
    EXPECT_LT(cycles, target + 2001);
    SwitchCPU(m, false);
    SwitchCPU(m, true);
    platform::snooze(5000);
    EXPECT_EQ(m.clock.SimCycles.load(), cycles);
    HoldAt(m, INT64_MAX);
    ReleaseHold(m);
    WaitForProgress(m, cycles);
}

// A paced thread on the fake clock: ten seconds of pause are not caught up after the resume.
TEST_F(PacingTest, AResumeAfterALongPauseGivesNoBurst) {
    m.MEM[0x200] = 0x4C; // JMP $0200
    m.MEM[0x201] = 0x00;
    m.MEM[0x202] = 0x02;
    StartProcessorForTest(m, 0x200);
    m.clock.Pacing = true;
    while (fakeSleeps.load() < 5)
        platform::snooze(100);
    SwitchCPU(m, false);
    fakeNowUsecs += 10'000'000;
    int64_t cycles = m.clock.SimCycles.load();
    noteNextSleep = true;
    SwitchCPU(m, true);
    while (noteNextSleep.load())
        platform::snooze(100);
    StopProcessorForTest(m);
    EXPECT_LT(cyclesAtNotedSleep.load() - cycles, 50'000)
        << "at most a few slices before it sleeps again";
}

class ProcessorThreadAbsent : public MachineTest {};

TEST_F(ProcessorThreadAbsent, SwitchReturnsOneBeforeTheThreadExists) {
    EXPECT_EQ(SwitchCPU(m, false), 1);
    m.clock.Pause = 1;
    EXPECT_EQ(SwitchCPU(m, true), 1);
}

} // namespace
