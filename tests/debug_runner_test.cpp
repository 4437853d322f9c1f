// The runner's debugger options on programs/count_down.s and its label file: main counts X
// from 3 down in a loop that stores it. Its cycle counts come from the processor's own table.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/machine/cpu.h"
#include "test_support.h"

namespace {

#ifdef TARVELIN_TEST_PROGRAMS
const std::string Program = TARVELIN_TEST_PROGRAMS "/count_down";

RunResult RunCountDown(std::vector<std::string> options) {
    std::vector<std::string> args = {"--memory-image", Program + ".bin", "--labels",
                                     Program + ".lbl", "--pc",           "6000"};
    args.insert(args.end(), options.begin(), options.end());
    return RunRunner(args);
}
#endif

class DebugRunner : public ::testing::Test {
  protected:
    void SetUp() override {
#ifndef TARVELIN_TEST_PROGRAMS
        GTEST_SKIP() << "ca65 was not found: the test programs were not assembled";
#endif
    }
};

#ifdef TARVELIN_TEST_PROGRAMS

TEST_F(DebugRunner, BreakAtALabelStopsThereWithStatus3) {
    RunResult run = RunCountDown({"--break", "main", "--until-trap", "--regs"});
    EXPECT_EQ(run.status, 3) << run.err;
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_GE(lines.size(), 6u) << run.out;
    EXPECT_EQ(lines[0], "break at $6009 (main): exec $6009 (main)");
    // LDX #, TXS, JSR: 2 + 2 + 6 cycles; the run ends there (no trap line, no second --regs).
    EXPECT_EQ(lines[1], "PC=6009 A=00 X=FF Y=00 SP=FD P=A0 cycles=10");
    EXPECT_EQ(lines[2], "last 3 instructions:");
    EXPECT_NE(lines[5].find("6003                  20 09 60  JSR main"), std::string::npos)
        << lines[5];
    EXPECT_EQ(lines.size(), 6u) << run.out;
}

// The Mockingboard's timer interrupt taken under the debugger: a breakpoint in the handler stops
// there with I set, the interrupted loop the last instruction before it.
TEST_F(DebugRunner, BreakInAnInterruptHandlerShowsWhereItCameFrom) {
    const std::string irq = TARVELIN_TEST_PROGRAMS "/mockingboard_irq";
    TempDir dir;
    RunResult run = RunRunner({"--rom-dir", dir.path(), "--memory-image", irq + ".bin", "--labels",
                               irq + ".lbl", "--pc", "6000", "--break", "irq", "--run", "1"});
    EXPECT_EQ(run.status, 3) << run.err;
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_GE(lines.size(), 4u) << run.out;
    EXPECT_EQ(lines[0].substr(0, 10), "break at $") << lines[0];
    EXPECT_NE(lines[0].find(" (irq): exec $"), std::string::npos) << lines[0];
    // I set by the entry, N still from the LDA #$C0 before the loop, B clear.
    EXPECT_NE(lines[1].find(" P=A4 "), std::string::npos) << lines[1];
    EXPECT_NE(lines.back().find("JMP wait"), std::string::npos) << run.out;
}

TEST_F(DebugRunner, ConditionsAndKindsFromTheCommandLine) {
    struct Case {
        const char* breakpoint;
        const char* registers;
    } cases[] = {
        // The third time round: 10 + 2 (LDX #) + 2 x 9 (STX abs, DEX, BNE taken).
        {"loop,X==1", "PC=600B A=00 X=01 Y=00 SP=FD P=20 cycles=30"},
        {"loop,hits=3", "PC=600B A=00 X=01 Y=00 SP=FD P=20 cycles=30"},
        {"write:count,[count]==2", "PC=600B A=00 X=01 Y=00 SP=FD P=20 cycles=30"},
        {"read:$01FE.$01FF", "PC=6011 A=00 X=00 Y=00 SP=FD P=22 cycles=38"}, // the RTS
    };
    for (const Case& c : cases) {
        RunResult run = RunCountDown({"--break", c.breakpoint, "--until-trap"});
        EXPECT_EQ(run.status, 3) << c.breakpoint << run.err;
        std::vector<std::string> lines = Lines(run.out);
        ASSERT_GE(lines.size(), 2u) << run.out;
        EXPECT_EQ(lines[1], c.registers) << c.breakpoint;
    }
}

TEST_F(DebugRunner, TheTraceShowsTheLoopAtTheCyclesOfTheCycleTable) {
    TempDir dir;
    std::string trace = dir.File("trace.txt");
    RunResult run = RunCountDown({"--trace-exec", trace, "--step", "14", "--regs"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "PC=6006 A=00 X=00 Y=00 SP=FF P=22 cycles=44\n");
    std::ifstream in(trace);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(
        lines[4],
        "600B loop             8E 00 03  STX count        A=00 X=03 Y=00 SP=FD P=20 cycles=12");
    int loops = 0;
    for (size_t i = 0; i + 1 < lines.size(); i++) {
        unsigned pc = 0, next = 0, op = 0;
        long long cycles = 0, nextCycles = 0;
        std::sscanf(lines[i].c_str(), "%x", &pc);
        std::sscanf(lines[i].substr(22).c_str(), "%x", &op);
        std::sscanf(lines[i + 1].c_str(), "%x", &next);
        std::sscanf(lines[i].substr(lines[i].find("cycles=") + 7).c_str(), "%lld", &cycles);
        std::sscanf(lines[i + 1].substr(lines[i + 1].find("cycles=") + 7).c_str(), "%lld",
                    &nextCycles);
        bool taken = op == 0xD0 && next != pc + 2; // a taken branch, in the same page: +1
        EXPECT_EQ(nextCycles - cycles, InstrCycles[op] + (taken ? 1 : 0)) << lines[i];
        loops += lines[i].find(" loop ") == 4;
    }
    EXPECT_EQ(loops, 3);
}

TEST_F(DebugRunner, WatchesPrintEachWrite) {
    RunResult run = RunCountDown({"--watch", "count", "--step", "20"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "watch $0300=$03 pc=$600B cycles=12\n"
                       "watch $0300=$02 pc=$600B cycles=21\n"
                       "watch $0300=$01 pc=$600B cycles=30\n");
}

TEST_F(DebugRunner, BadValuesAreRefused) {
    TempDir dir;
    struct Case {
        std::vector<std::string> options;
        int status;
        const char* says;
    } cases[] = {
        {{"--break", "nowhere"}, 2, "--break: not an address or a known name: 'nowhere'"},
        {{"--break", "main,Q<1"}, 2, "--break: not a condition: 'Q<1'"},
        {{"--watch", "$0400.$0300"}, 2, "--watch: the range ends before it starts"},
        {{"--step", "0"}, 2, "--step: out of range"},
        {{"--labels", dir.File("none.lbl")}, 1, "--labels: "},
        {{"--trace-exec", dir.File("no/such/dir")}, 1, "--trace-exec: "},
        // Only a regular file takes the trace (a write that fails: RunnerStatusTest).
        {{"--trace-exec", dir.path(), "--step", "2000"}, 1, "--trace-exec: "},
    };
    for (const Case& c : cases) {
        RunResult run = RunCountDown(c.options);
        EXPECT_EQ(run.status, c.status) << c.options[0];
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

#endif

} // namespace
