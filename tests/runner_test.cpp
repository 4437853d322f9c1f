/*
 * Starts the runner on memory images of 64 KiB and judges it by its exit status, its output and
 * its error lines. A program begins at the address of --pc, and --until-trap runs it until an
 * instruction jumps to itself. The images are small programs written here, except for the
 * functional test of the processor, which comes from the test data.
 */
#include <gtest/gtest.h>

#include <regex>

#include "test_support.h"

namespace {

TEST(Runner, FunctionalTestTrapsAtSuccessInBothModes) {
    REQUIRE_TEST_DATA(image, "cpu/6502_functional_test.bin");
    REQUIRE_TEST_DATA(rom, "apple2/Apple2.rom");
    for (const char* mode : {"", "--65c02"}) {
        std::vector<std::string> args = {
            "--rom-dir", TestDataDir() + "/apple2", "--memory-image", image, "--pc",
            "$0400",     "--unthrottled",           "--timeout",      "300", "--until-trap",
            "--regs"};
        // The plain mode adds nothing, as an empty string would still be passed as an argument.
        if (*mode) args.push_back(mode);
        RunResult r = RunRunner(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(std::regex_search(r.out, std::regex("^trap at \\$3469 after [0-9]+ cycles\n")))
            << r.out;
        EXPECT_TRUE(std::regex_search(
            r.out, std::regex("\nPC=3469 A=[0-9A-F]{2} X=[0-9A-F]{2} Y=[0-9A-F]{2} SP=[0-9A-F]{2} "
                              "P=[0-9A-F]{2} cycles=[0-9]+\n$")))
            << r.out;
    }
}

TEST(Runner, RunsAreRepeatableAndTrapsAreFound) {
    TempDir dir;
    // Unused memory is filled with NOPs, so a program that runs on past its end does nothing but
    // advance.
    std::vector<uint8_t> image(65536, 0xEA);
    image[0x300] = 0xA2; // LDX #$10
    image[0x301] = 0x10;
    image[0x302] = 0xCA; // DEX
    image[0x303] = 0xD0; // BNE -3
    // The branch counts from the next instruction: $0305 - 3 = $0302, the DEX.
    image[0x304] = 0xFD;
    image[0x305] = 0x4C; // JMP $0305
    image[0x306] = 0x05;
    image[0x307] = 0x03;
    WriteFileBytes(dir.File("loop.bin"), image);
    std::vector<std::string> args = {
        "--rom-dir", dir.path(), "--memory-image", dir.File("loop.bin"), "--pc", "300",
        "--run",     "0.01",     "--regs",         "--until-trap"};
    RunResult first = RunRunner(args);
    RunResult second = RunRunner(args);
    EXPECT_EQ(first.status, 0) << "the memory image needs no firmware";
    // The cycle count is part of the output, so the runs must agree to the cycle.
    EXPECT_EQ(first.out, second.out);
    // The loop needs 81 cycles, far fewer than --run gives it, so the processor is already at the
    // JMP when the search for a trap begins: hence 0 cycles.
    EXPECT_NE(first.out.find("trap at $0305 after 0 cycles\n"), std::string::npos) << first.out;
    // P is 22 rather than 20 because the last DEX brought X to 0 and set the zero flag.
    EXPECT_NE(first.out.find("PC=0305 A=00 X=00 Y=00 SP=FF P=22 cycles=10"), std::string::npos)
        << first.out;
    EXPECT_NE(first.err.find("'Apple2.rom' not found!\ntarvelin-run: Apple2.rom: not found in " +
                             dir.path() + "\n"),
              std::string::npos)
        << first.err;

    std::vector<uint8_t> untakenBranch(65536, 0xEA);
    untakenBranch[0x300] = 0xA9; // LDA #0
    untakenBranch[0x301] = 0x00;
    // The offset $FE is -2, back to the branch itself. A holds 0, so the branch falls through, and
    // the trap must be judged by where the processor goes, not by the bytes.
    untakenBranch[0x302] = 0xD0; // BNE to itself, not taken
    untakenBranch[0x303] = 0xFE;
    WriteFileBytes(dir.File("branch.bin"), untakenBranch);
    RunResult untaken = RunRunner({"--memory-image", dir.File("branch.bin"), "--pc", "0x300",
                                   "--timeout", "0.05", "--until-trap"});
    EXPECT_EQ(untaken.status, 1);
    EXPECT_TRUE(std::regex_match(untaken.out, std::regex("no trap after [0-9]+ cycles\n")))
        << untaken.out;
}

TEST(Runner, BadArgumentsExitWithStatusTwo) {
    TempDir dir;
    WriteFileBytes(dir.File("short.bin"), std::vector<uint8_t>(100, 0));
    // 12345 is read as hexadecimal and has one digit too many for a 16-bit address; the file of
    // 100 bytes is not 64 KiB.
    const std::vector<std::vector<std::string>> cases = {
        {"--speed", "0"},
        {"--speed", "8001"},
        {"--pc", "12345"},
        {"--pc", "xyz"},
        {"--run", "-1"},
        {"--timeout"},
        {"--bogus"},
        {"--memory-image", dir.File("short.bin")},
        {"--memory-image", dir.File("missing.bin")},
    };
    for (const auto& args : cases) {
        RunResult r = RunRunner(args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_EQ(r.out, "");
        // One line break means one error line, without the usage text after it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

} // namespace
