#include <gtest/gtest.h>

#include <cstring>

#include "machine/bus.h"
#include "machine/cpu.h"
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
void FakeSleep(int64_t usecs) {
    if (noteNextSleep.exchange(false)) cyclesAtNotedSleep = m.clock.SimCycles.load();
    fakeSleeps++;
    fakeNowUsecs += usecs;
}

class PacingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetMachineForTest();
        m.clock.PacingClockUsecs = FakeClock;
        m.clock.PacingSleep = FakeSleep;
        fakeNowUsecs = 1'000'000'000;
        fakeSleeps = 0;
        AnchorStartTime();
    }
    void TearDown() override {
        PacingClockUsecs = platform::real_time_clock_usecs;
        PacingSleep = platform::snooze;
    }
};

TEST_F(PacingTest, SleepsInTwentyMillisecondStepsWhileAhead) {
    TimCycles = 50'000; // 50 ms ahead at 1 MHz
    PaceToRealTime();
    EXPECT_EQ(fakeSleeps.load(), 3); // 20, 40, 60 ms >= 50
    fakeSleeps = 0;
    PaceToRealTime();
    EXPECT_EQ(fakeSleeps.load(), 0) << "behind or level: no sleep";
}

TEST_F(PacingTest, CatchUpLimitSnapsBackWithoutSleeping) {
    m.clock.TimCycles = 600'000LL * 1000; // 600 s ahead
    PaceToRealTime();
    EXPECT_EQ(fakeSleeps.load(), 0);
    EXPECT_EQ(TimCycles.load(), 0);
}

TEST_F(PacingTest, SpeedChangeReanchorsAndBadSpeedsBecomeOneMegahertz) {
    SetSpeed(8000);
    TimCycles = 8000LL * 10'000; // 10 s of emulated time at 8 MHz
    AnchorStartTime();
    SetSpeed(1);
    EXPECT_EQ(m.clock.LoopCycles.load(), 2);
    PaceToRealTime();
    EXPECT_EQ(fakeSleeps.load(), 0) << "re-anchored: no wait after slowing down";
    for (int bad : {0, -5, 8001}) {
        SetSpeed(bad);
        EXPECT_EQ(m.clock.Speed.load(), 1000);
        EXPECT_EQ(m.clock.LoopCycles.load(), 2000);
    }
}

// Tests of the real processor thread, spinning on JMP $0200.
class ProcessorThreadTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ResetMachineForTest();
        m.MEM[0x200] = 0x4C;
        m.MEM[0x201] = 0x00;
        m.MEM[0x202] = 0x02;
        StartProcessorForTest(0x200);
    }
    static void TearDownTestSuite() { StopProcessorForTest(); }
};

void WaitForProgress(int64_t from) {
    while (m.clock.SimCycles.load() == from)
        platform::snooze(100);
}

TEST_F(ProcessorThreadTest, PauseStopsBetweenSlicesAndResumeGoesOn) {
    EXPECT_EQ(SwitchCPU(true), 0) << "already running";
    ASSERT_EQ(SwitchCPU(false), 0);
    EXPECT_EQ(m.clock.Pause.load(), 1);
    EXPECT_EQ(SwitchCPU(false), 0) << "already paused";
    int64_t cycles = m.clock.SimCycles.load();
    EXPECT_EQ(m.cpu.FasCycles, 0);
    EXPECT_EQ(m.cpu.GrPC, 0x200);
    platform::snooze(20000);
    EXPECT_EQ(m.clock.SimCycles.load(), cycles) << "a paused processor does not run";
    // A suspension lifted by another thread keeps the pause.
    platform::resume_thread(m.clock.ThreadCPU);
    platform::snooze(20000);
    EXPECT_EQ(m.clock.SimCycles.load(), cycles);
    ASSERT_EQ(SwitchCPU(true), 0);
    WaitForProgress(cycles);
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
    SwitchCPU(false);
    m.MEM[0xFFFC] = 0x00;
    m.MEM[0xFFFD] = 0x02;
    m.cpu.GrA = 0x55;
    InterCPU(1);
    EXPECT_EQ(m.clock.Pause.load(), 0);
    SwitchCPU(false);
    EXPECT_EQ(m.cpu.GrA, 0);
    EXPECT_EQ(m.cpu.GrPC, 0x200);
    SwitchCPU(true);
}

TEST_F(ProcessorThreadTest, HoldStopsAtTheTargetCycleAndSurvivesAPause) {
    int64_t target = m.clock.SimCycles.load() + 100'000;
    HoldAt(target);
    RunToHold();
    EXPECT_TRUE(IsHeld());
    int64_t cycles = SimCycles.load();
    EXPECT_GE(cycles, target);
    EXPECT_LT(cycles, target + 2001);
    SwitchCPU(false);
    SwitchCPU(true);
    platform::snooze(5000);
    EXPECT_EQ(SimCycles.load(), cycles);
    HoldAt(INT64_MAX);
    ReleaseHold();
    WaitForProgress(cycles);
}

// A paced thread on the fake clock: ten seconds of pause are not caught up after the resume.
TEST_F(PacingTest, AResumeAfterALongPauseGivesNoBurst) {
    MEM[0x200] = 0x4C; // JMP $0200
    MEM[0x201] = 0x00;
    MEM[0x202] = 0x02;
    StartProcessorForTest(0x200);
    Pacing = true;
    while (fakeSleeps.load() < 5)
        platform::snooze(100);
    SwitchCPU(false);
    fakeNowUsecs += 10'000'000;
    int64_t cycles = SimCycles.load();
    noteNextSleep = true;
    SwitchCPU(true);
    while (noteNextSleep.load())
        platform::snooze(100);
    StopProcessorForTest();
    EXPECT_LT(cyclesAtNotedSleep.load() - cycles, 50'000)
        << "at most a few slices before it sleeps again";
}

TEST(ProcessorThreadAbsent, SwitchReturnsOneBeforeTheThreadExists) {
    m.clock.ThreadCPU = 0;
    m.clock.Pause = 0;
    EXPECT_EQ(SwitchCPU(false), 1);
    m.clock.Pause = 1;
    EXPECT_EQ(SwitchCPU(true), 1);
    m.clock.Pause = 0;
}

} // namespace
