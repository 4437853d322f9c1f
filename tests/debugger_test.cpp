// The debugger in the processor's loop: breakpoints of each kind, conditions and hit counts,
// the steps, the history and the watches. Cycle counts are sums of the processor's cycle table
// (InstrCycles): LDA #, NOP, INX 2; STA/LDA abs 4; JMP abs 3; JSR, RTS, RTI 6; BRK 7.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/debugger/debugger.h"
#include "core/debugger/memory_view.h"
#include "core/machine/cpu.h"
#include "test_support.h"

namespace {

class DebuggerTest : public MachineTest {
  protected:
    void Load(uint16_t at, std::initializer_list<uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), m.memory.ram + at);
    }
    void SetUp() override { ResetMachineForTest(m); }
    void Break(const std::string& text) {
        Breakpoint b;
        std::string error;
        ASSERT_TRUE(ParseBreakpoint(text, m.debugger.symbols, b, &error)) << error;
        m.debugger.breakpoints.push_back(b);
        UpdateArmed(m);
    }
    // Runs up to `cycles`; true when the debugger stopped the run.
    bool Run(int32_t cycles = 1000) {
        int64_t end = m.clock.EmulatedCycles.load() + cycles;
        while (m.clock.EmulatedCycles.load() < end) {
            CPU(m, static_cast<int32_t>(end - m.clock.EmulatedCycles.load()));
            if (m.debugger.atStop) return true;
        }
        return false;
    }
};

// $0200 LDA #$05; STA $0300; LDA $0300; LDA $C050 (TXTCLR); LDA $C0E0 (slot 6); NOP; JMP *
TEST_F(DebuggerTest, EachKindStopsBeforeItsInstructionAtItsCycle) {
    struct Case {
        const char* breakpoint;
        uint16_t pc;
        int64_t cycle;
    } cases[] = {
        {"$020E", 0x020E, 18},         {"020E", 0x020E, 18},      {"exec:$0205.$0210", 0x0205, 6},
        {"write:$0300", 0x0202, 2},    {"read:$0300", 0x0205, 6}, {"access:$02FF.$0300", 0x0202, 2},
        {"access:TXTCLR", 0x0208, 10}, {"card:6", 0x020B, 14},    {"read:$C0E0", 0x020B, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.breakpoint);
        ResetMachineForTest(m);
        Load(0x0200, {0xA9, 0x05, 0x8D, 0x00, 0x03, 0xAD, 0x00, 0x03, 0xAD, 0x50, 0xC0, 0xAD, 0xE0,
                      0xC0, 0xEA, 0x4C, 0x0F, 0x02});
        m.debugger.breakpoints.clear();
        Break(c.breakpoint);
        ASSERT_TRUE(Run());
        EXPECT_EQ(m.cpu.PC, c.pc);
        EXPECT_EQ(CurrentCycles(m), c.cycle);
        EXPECT_EQ(m.debugger.lastStop.reason, StopReason::Breakpoint);
        EXPECT_EQ(m.debugger.lastStop.cycle, c.cycle);
        // Let go, it runs on from there: a range stops again further on, if at all.
        if (Run(100)) { EXPECT_GT(m.debugger.lastStop.cycle, c.cycle); }
        EXPECT_GT(CurrentCycles(m), c.cycle);
    }
}

TEST_F(DebuggerTest, ConditionsAndHitCounts) {
    // $0200 LDX #0; $0202 INX; JMP $0202: X before the INX is 0, 1, 2, ... at cycles 2 + 5n.
    struct Case {
        const char* breakpoint;
        uint8_t x;
    } cases[] = {
        {"$0202,X==3", 3},       {"$0202,hits=4", 3},          {"$0202,X>=2,hits=2", 3},
        {"$0202,X=5 && C=0", 5}, {"$0202,[$10]==$AA,X!=0", 1}, {"$0202,Z=0", 1},
        {"0202,X==0A", 10}, // numbers in hexadecimal, as the monitor reads them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.breakpoint);
        ResetMachineForTest(m);
        Load(0x0200, {0xA2, 0x00, 0xE8, 0x4C, 0x02, 0x02});
        m.memory.ram[0x10] = 0xAA;
        m.debugger.breakpoints.clear();
        Break(c.breakpoint);
        ASSERT_TRUE(Run());
        EXPECT_EQ(m.cpu.PC, 0x0202);
        EXPECT_EQ(m.cpu.X, c.x);
        EXPECT_EQ(CurrentCycles(m), 2 + 5 * c.x);
    }
}

// A breakpoint switched off stops nothing and leaves the processor its own fast loop.
TEST_F(DebuggerTest, SwitchedOffBreakpointsLeaveTheDebuggerUnarmed) {
    Load(0x0200, {0xEA, 0x4C, 0x00, 0x02}); // NOP; JMP $0200
    Break("$0200");
    EXPECT_TRUE(m.debugger.armed);
    m.debugger.breakpoints[0].enabled = false;
    UpdateArmed(m);
    EXPECT_FALSE(m.debugger.armed);
    EXPECT_FALSE(Run());
    m.debugger.breakpoints[0].enabled = true;
    UpdateArmed(m);
    EXPECT_TRUE(m.debugger.armed);
    EXPECT_TRUE(Run());
}

TEST_F(DebuggerTest, BadBreakpointsAreRefusedWithTheReason) {
    for (const char* text : {"", "nowhere", "$10000", "sideways:$0300", "$0300.$0200", "card:9",
                             "$0300,Q==1", "$0300,A==", "$0300,hits=0"}) {
        Breakpoint b;
        std::string error;
        EXPECT_FALSE(ParseBreakpoint(text, m.debugger.symbols, b, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

// $0200 JSR $0210; $0203 NOP; JMP $0203.  $0210 NOP; $0211 NOP; $0212 RTS
class Steps : public DebuggerTest {
  protected:
    void SetUp() override {
        DebuggerTest::SetUp();
        Load(0x0200, {0x20, 0x10, 0x02, 0xEA, 0x4C, 0x03, 0x02});
        Load(0x0210, {0xEA, 0xEA, 0x60});
    }
};

TEST_F(Steps, OverAJsrStopsAfterIt) {
    PlanStepOver(m);
    ASSERT_TRUE(Run());
    EXPECT_EQ(m.cpu.PC, 0x0203);
    EXPECT_EQ(CurrentCycles(m), 6 + 2 + 2 + 6);
    EXPECT_EQ(m.debugger.lastStop.reason, StopReason::Step);
    EXPECT_FALSE(m.debugger.armed); // nothing left to do
}

TEST_F(Steps, OverAJsrThatHitsABreakpointStopsThere) {
    Break("$0211");
    PlanStepOver(m);
    ASSERT_TRUE(Run());
    EXPECT_EQ(m.cpu.PC, 0x0211);
    EXPECT_EQ(m.debugger.lastStop.reason, StopReason::Breakpoint);
    // The step is over: let go, the machine runs on.
    EXPECT_FALSE(Run(100));
}

TEST_F(Steps, CountsOutAndRunTo) {
    PlanSteps(m, 2); // JSR, NOP
    ASSERT_TRUE(Run());
    EXPECT_EQ(m.cpu.PC, 0x0211);
    EXPECT_EQ(CurrentCycles(m), 8);
    PlanStepOut(m);
    ASSERT_TRUE(Run());
    EXPECT_EQ(m.cpu.PC, 0x0203);
    PlanRunTo(m, 0x0203); // round the loop once
    ASSERT_TRUE(Run());
    EXPECT_EQ(m.cpu.PC, 0x0203);
    EXPECT_EQ(CurrentCycles(m), 16 + 2 + 3);
    EXPECT_EQ(m.debugger.previousStopCycle, 16);
    PlanStop(m); // at once
    ASSERT_TRUE(Run());
    EXPECT_EQ(CurrentCycles(m), 21);
    EXPECT_EQ(m.debugger.lastStop.reason, StopReason::Request);
}

// An interrupt's handler is stepped into, and a step out ends after its RTI.
TEST_F(DebuggerTest, StepsIntoABreakHandlerAndOutOfIt) {
    Load(0x0200, {0x00, 0xEA, 0xEA}); // BRK (and its signature byte); NOP
    Load(0x0400, {0xEA, 0x40});       // the handler: NOP; RTI
    m.memory.rom[0xFFFE - 0xC000] = 0x00;
    m.memory.rom[0xFFFF - 0xC000] = 0x04;
    PlanSteps(m, 1);
    ASSERT_TRUE(Run());
    EXPECT_EQ(m.cpu.PC, 0x0400);
    EXPECT_EQ(CurrentCycles(m), 7);
    PlanStepOut(m);
    ASSERT_TRUE(Run());
    EXPECT_EQ(m.cpu.PC, 0x0202);
    EXPECT_EQ(CurrentCycles(m), 7 + 2 + 6);
}

TEST_F(DebuggerTest, TheHistoryKeepsTheLastTenThousandInstructions) {
    Load(0x0200, {0xE8, 0x4C, 0x00, 0x02}); // INX; JMP $0200
    EXPECT_FALSE(m.debugger.armed);
    Run(100);
    EXPECT_EQ(m.debugger.history.Size(), 0u); // unarmed: nothing recorded
    m.debugger.keepHistory = true;
    UpdateArmed(m);
    Run(5 * 6000); // 12000 instructions
    ASSERT_EQ(m.debugger.history.Size(), History::Capacity);
    const InstructionRecord& last = m.debugger.history.Back(0);
    const InstructionRecord& before = m.debugger.history.Back(1);
    EXPECT_EQ(last.pc + before.pc, 0x0200 + 0x0201);
    EXPECT_EQ(last.cycle - m.debugger.history.Back(2).cycle, 5);
    EXPECT_EQ(m.debugger.history.Back(History::Capacity - 1).cycle, last.cycle - 9999 * 5 / 2);
}

TEST_F(DebuggerTest, WatchesSeeEveryWriteWithItsValue) {
    // LDA #$05; STA $0300; INC $0300; PHA; LDA $0300; JMP *
    Load(0x0200, {0xA9, 0x05, 0x8D, 0x00, 0x03, 0xEE, 0x00, 0x03, 0x48, 0xAD, 0x00, 0x03, 0x4C,
                  0x0C, 0x02});
    std::vector<std::pair<uint16_t, uint8_t>> writes;
    m.debugger.watches = {{0x0300, 0x0300}, {0x01F0, 0x01FF}};
    m.debugger.onWatchedWrite = [&](Machine&, uint16_t address, uint8_t value) {
        writes.push_back({address, value});
    };
    UpdateArmed(m);
    Run(100);
    std::vector<std::pair<uint16_t, uint8_t>> expected = {{0x0300, 5}, {0x0300, 6}, {0x01FF, 5}};
    EXPECT_EQ(writes, expected);
}

// The memory views of the language card: bytes written into a bank while the ROM is read are
// what the processor reads once the card switches that bank in ($C088 bank 1, $C080 bank 2,
// $C082 the ROM), and a view of a bank follows it wherever it is kept.
TEST_F(DebuggerTest, MemoryViewsOfTheLanguageCardBanks) {
    ASSERT_TRUE(PokeBank(m, MemoryBank::CardBank1, 0xD000, 0x11));
    ASSERT_TRUE(PokeBank(m, MemoryBank::CardBank2, 0xD000, 0x22));
    ASSERT_TRUE(PokeBank(m, MemoryBank::CardBank2, 0xE000, 0x33)); // one $E000 for both
    EXPECT_FALSE(PokeBank(m, MemoryBank::Processor, 0xD000, 0));   // the ROM is read
    EXPECT_FALSE(PokeBank(m, MemoryBank::Rom, 0xD000, 0));
    EXPECT_FALSE(PokeBank(m, MemoryBank::Processor, 0xC030, 0));
    ReadBus(m, 0xC088);
    EXPECT_EQ(ReadBus(m, 0xD000), 0x11);
    EXPECT_EQ(ReadBus(m, 0xE000), 0x33);
    EXPECT_EQ(PeekBank(m, MemoryBank::CardBank2, 0xD000), 0x22);
    EXPECT_EQ(PeekBank(m, MemoryBank::Processor, 0xD000), 0x11);
    ReadBus(m, 0xC080);
    EXPECT_EQ(ReadBus(m, 0xD000), 0x22);
    EXPECT_EQ(PeekBank(m, MemoryBank::CardBank1, 0xD000), 0x11);
    ASSERT_TRUE(PokeBank(m, MemoryBank::Processor, 0xD001, 0x44)); // bank 2, read now
    EXPECT_EQ(ReadBus(m, 0xD001), 0x44);
    ReadBus(m, 0xC082);
    EXPECT_EQ(PeekBank(m, MemoryBank::CardBank2, 0xD001), 0x44);
    EXPECT_EQ(PeekBank(m, MemoryBank::Processor, 0xD001), m.memory.rom[0x1001]);
}

} // namespace
