/*
 * Tests how the emulation thread shares a machine with other threads: posted commands, holding and
 * releasing, bounded runs and stopping. The fixture starts the thread on an endless loop whose
 * slices have one fixed length, so cycle counts can be checked exactly. Tests read the count
 * through a command, which sees it between slices.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/machine/emulation.h"
#include "core/machine/machine.h"
#include "core/platform/threads.h"
#include "test_support.h"

namespace {

// The emulation thread of a machine spinning on JMP $0200, unpaced. A slice of 2000 cycles ends
// after 667 JMPs of 3 cycles (the 6502 data sheet's timing): 2001 cycles.
class EmulationTest : public MachineTest {
  protected:
    void SetUp() override {
        ResetMachineForTest(m);
        m.memory.ram[0x200] = 0x4C;
        m.memory.ram[0x201] = 0x00;
        m.memory.ram[0x202] = 0x02;
        StartProcessorForTest(m, 0x200);
    }
    void TearDown() override { StopProcessorForTest(m); }

    int64_t Cycles() {
        int64_t cycles = 0;
        ChangeMachine(m, [&cycles](Machine& m) { cycles = m.clock.EmulatedCycles.load(); });
        return cycles;
    }
    void WaitForProgress(int64_t from) {
        while (Cycles() == from)
            platform::snooze(100);
    }
};

TEST_F(EmulationTest, CommandsRunBetweenSlicesInTheOrderPosted) {
    std::vector<int> order;
    bool betweenSlices = true;
    for (int i = 0; i < 100; i++)
        m.emulation->Post([&order, &betweenSlices, i](Machine& m) {
            order.push_back(i);
            // Holds only at a slice boundary: the count starts from the reset machine and grows by
            // 2001 a slice.
            betweenSlices &= m.cpu.AccessAt == 0 && m.clock.EmulatedCycles.load() % 2001 == 0;
        });
    // An empty command waits its turn behind the 100 posted ones, so the locals they capture by
    // reference are complete before they are read.
    ChangeMachine(m, [](Machine&) {});
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; i++)
        EXPECT_EQ(order[i], i);
    EXPECT_TRUE(betweenSlices);
}

TEST_F(EmulationTest, AHeldMachineStandsStillAndRunsOnWhenLetGo) {
    m.emulation->SetRunning(false);
    int64_t cycles = Cycles();
    platform::snooze(20000);
    EXPECT_EQ(Cycles(), cycles) << "held: no slice";
    EXPECT_FALSE(m.emulation->Running());
    m.emulation->SetRunning(true);
    WaitForProgress(cycles);
}

TEST_F(EmulationTest, RunUntilEndsAtTheFirstSliceEndPastTheTargetOrWhenTheConditionHolds) {
    m.emulation->SetRunning(false);
    int64_t start = Cycles();
    // 49 slices give 98,049 cycles and 50 give 100,050, so the run ends 50 cycles past the target.
    EXPECT_FALSE(m.emulation->RunUntil(start + 100'000));
    int64_t cycles = Cycles();
    EXPECT_GE(cycles, start + 100'000);
    EXPECT_LT(cycles, start + 100'000 + 2001);
    platform::snooze(5000);
    EXPECT_EQ(Cycles(), cycles) << "held again after the run";

    int slices = 0;
    // The fifth check ends the run: one before any slice, then one after each of four, which adds
    // 8004 cycles.
    EXPECT_TRUE(m.emulation->RunUntil(INT64_MAX, [&slices](Machine&) { return ++slices == 5; }));
    EXPECT_EQ(Cycles(), cycles + 4 * 2001) << "checked before the first slice and after each";

    EXPECT_FALSE(m.emulation->RunUntil(cycles)) << "already past the target: no slice";
    EXPECT_EQ(Cycles(), cycles + 4 * 2001);
}

TEST_F(EmulationTest, ACommandMayRunTheMachineItself) {
    m.emulation->SetRunning(false);
    int64_t start = Cycles();
    bool stopped = true;
    // This RunUntil is called on the machine's own thread, so it has to run the slices itself;
    // waiting for that thread would never end.
    ChangeMachine(m, [&](Machine& m) { stopped = m.emulation->RunUntil(start + 10'000); });
    EXPECT_FALSE(stopped);
    EXPECT_GE(Cycles(), start + 10'000);
}

TEST_F(EmulationTest, StopRunsTheCommandsPostedBeforeIt) {
    bool ran = false;
    m.emulation->Post([&ran](Machine&) { ran = true; });
    m.emulation->Stop();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(OnMachineThread(m)) << "stopped: the machine is the caller's";
}

} // namespace
