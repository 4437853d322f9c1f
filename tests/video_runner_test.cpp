// The runner's screen actions end to end, with the machine's firmware.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "png_reader.h"
#include "test_support.h"

namespace {

// Compares whole lines, not parts of them: "]" is found only when the prompt stands alone on its
// line, and the echoed "]PRINT 12*12" does not count as one.
bool HasLine(const std::string& text, const std::string& wanted) {
    for (const auto& line : Lines(text))
        if (line == wanted) return true;
    return false;
}

// The firmware directory as a command-line prefix; skips the test when it is absent.
#define REQUIRE_FIRMWARE(args)                                                                     \
    REQUIRE_TEST_DATA(rom_, "apple2/Apple2.rom");                                                  \
    std::vector<std::string> args = {"--rom-dir", TestDataDir() + "/apple2", "--unthrottled"}

// Takes the first list by value, so the caller's list stays as it was and one prefix can be
// extended for several runs. The second list goes after the first, which matters because the
// runner's actions are given in sequence.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(VideoRunnerTest, PowerOnShowsTheBannerOnTheFirstLine) {
    REQUIRE_FIRMWARE(args);
    RunResult r = RunRunner(Join(args, {"--wait-text", "APPLE ][", "--screen-text"}));
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    // Stops here on a short output, since the next line steps back 24 lines from the end and would
    // otherwise leave the vector.
    ASSERT_GE(lines.size(), 24u);
    // The screen text is the last action, so its 24 rows are the last 24 lines; whatever was
    // printed earlier is ignored.
    std::vector<std::string> screen(lines.end() - 24, lines.end());
    EXPECT_EQ(screen[0], "               APPLE ][");
    for (const auto& line : screen)
        EXPECT_LE(line.size(), 40u);
}

TEST(VideoRunnerTest, ResetGivesThePromptAndBasicComputes) {
    REQUIRE_FIRMWARE(args);
    // Both runs below start from this prefix. The second one powers on and resets again; it does
    // not carry on from the first.
    std::vector<std::string> reset = Join(args, {"--run", "1", "--reset", "--run", "0.5"});
    RunResult prompt = RunRunner(Join(reset, {"--screen-text"}));
    ASSERT_EQ(prompt.status, 0) << prompt.err;
    EXPECT_TRUE(HasLine(prompt.out, "]"));
    EXPECT_EQ(prompt.out.find("APPLE"), std::string::npos) << "the screen was cleared";
    // The C++ literal hands the runner a backslash and an r, which it types as Return. "144" does
    // not occur in the typed line, so the wait can end only on the computed result, not on the
    // echo.
    RunResult sum =
        RunRunner(Join(reset, {"--type", "PRINT 12*12\\r", "--wait-text", "144", "--screen-text"}));
    ASSERT_EQ(sum.status, 0) << sum.err;
    EXPECT_TRUE(HasLine(sum.out, "]PRINT 12*12"));
    EXPECT_TRUE(HasLine(sum.out, "144"));
}

// The runner's game port has nothing plugged in: the paddles read 255 and the buttons are up, as
// on a machine with an empty game socket.
TEST(VideoRunnerTest, TheGamePortIsEmpty) {
    REQUIRE_FIRMWARE(args);
    // The runner turns \x22 into a quotation mark. 49249 and 49250 are $C061 and $C062, the first
    // two button inputs, where a value above 127 means pressed. The semicolons print without gaps,
    // so two false comparisons give "00". The wait is already satisfied by "255 255", before the
    // button results need be on the screen; the further 0.2 lets the line finish.
    RunResult r = RunRunner(Join(
        args, {"--run", "1", "--reset", "--run", "0.5", "--type",
               "PRINT PDL(0);\\x22 \\x22;PDL(1);\\x22 \\x22;PEEK(49249)>127;PEEK(49250)>127\\r",
               "--wait-text", "255 255", "--run", "0.2", "--screen-text"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(HasLine(r.out, "255 255 00")) << r.out;
}

TEST(VideoRunnerTest, TypedEscapesReachTheProgram) {
    REQUIRE_FIRMWARE(args);
    // After the C++ escapes the runner gets \x22A\\B\x22;7*6\n and types "A\B";7*6 and Return. The
    // A straight after \x22 is itself a hex digit, so this also checks that the escape takes
    // exactly two digits. "42" is not in the typed line, so the wait sees only the output.
    RunResult r = RunRunner(
        Join(args, {"--run", "1", "--reset", "--run", "0.5", "--type",
                    "PRINT \\x22A\\\\B\\x22;7*6\\n", "--wait-text", "42", "--screen-text"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(HasLine(r.out, "]PRINT \"A\\B\";7*6"));
    EXPECT_TRUE(HasLine(r.out, "A\\B42"));
}

TEST(VideoRunnerTest, HiresDiagonalInTheScreenshot) {
    REQUIRE_FIRMWARE(args);
    TempDir dir;
    std::string shot = dir.File("hgr.png");
    RunResult r = RunRunner(Join(args, {"--run", "1", "--reset", "--run", "0.5", "--type",
                                        "HGR\\rHCOLOR=3\\rHPLOT 0,0 TO 279,159\\r", "--run", "0.5",
                                        "--screenshot", shot}));
    ASSERT_EQ(r.status, 0) << r.err;
    DecodedPng png = ReadPng(shot);
    ASSERT_TRUE(png.ok);
    ASSERT_EQ(png.width, 280u);
    ASSERT_EQ(png.height, 192u);
    for (unsigned x = 0; x < 280; x += 5) {
        // The ideal row for this column, for example x = 140 gives 79.78, rounded to 80, and rows
        // 79 to 81 are searched. The one-row tolerance allows for BASIC stepping the line
        // differently.
        unsigned y = static_cast<unsigned>(std::lround(x * 159.0 / 279.0));
        bool lit = false;
        // y is unsigned, so y - 1 at row 0 would wrap to a huge number and the loop would check
        // nothing; the search starts at 0 there.
        for (unsigned dy = y > 0 ? y - 1 : 0; dy <= std::min(y + 1, 159u); dy++)
            lit = lit || !png.IsBlack(x, dy);
        EXPECT_TRUE(lit) << "the line at x " << x;
    }
    // The two 20 by 20 corners the diagonal stays clear of must be black. Without this a wholly
    // lit or mirrored picture could pass the check above.
    for (unsigned y = 0; y < 20; y++)
        for (unsigned x = 0; x < 20; x++) {
            EXPECT_TRUE(png.IsBlack(279 - x, y)) << "top right";
            EXPECT_TRUE(png.IsBlack(x, 159 - y)) << "bottom left of the graphics";
        }
}

TEST(VideoRunnerTest, ScreenshotsAreRepeatableAndFollowTheDisplayModel) {
    REQUIRE_FIRMWARE(args);
    TempDir dir;
    // Each call is a separate run. The status is checked with EXPECT because the lambda returns a
    // value, and gtest's ASSERT macros work only in functions returning void.
    auto shoot = [&](const std::string& name, const std::string& model) {
        RunResult r = RunRunner(
            Join(args, {"--display-model", model, "--run", "0.5", "--screenshot", dir.File(name)}));
        EXPECT_EQ(r.status, 0) << r.err;
        return ReadFileBytes(dir.File(name));
    };
    std::vector<uint8_t> first = shoot("a.png", "4"), second = shoot("b.png", "4");
    // Two empty results would compare equal, so the comparison means something only once the first
    // is known to hold data.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    shoot("green.png", "2");
    DecodedPng png = ReadPng(dir.File("green.png"));
    ASSERT_TRUE(png.ok);
    int green = 0, other = 0;
    // Three bytes a pixel. Only full green counts as green; a shade of it, or a tinted edge, lands
    // in other and fails the test.
    for (size_t i = 0; i < png.rgb.size(); i += 3) {
        int r = png.rgb[i], g = png.rgb[i + 1], b = png.rgb[i + 2];
        if (r == 0 && g == 255 && b == 0)
            green++;
        else if (r || g || b)
            other++;
    }
    EXPECT_GT(green, 50) << "the banner in green";
    EXPECT_EQ(other, 0);
}

// The composite model's screenshot is its 560 dots a line; the start-up screen is text alone,
// which carries no colour burst: the monitor's one colour on black.
TEST(VideoRunnerTest, CompositeScreenshotsHoldEveryDotInTheMonitorsColour) {
    REQUIRE_FIRMWARE(args);
    struct Case {
        std::vector<std::string> monitor;
        uint8_t r, g, b; // composite.cpp's phosphors
    } cases[] = {
        {{}, 255, 255, 255},
        {{"--monitor", "colour"}, 255, 255, 255},
        {{"--monitor", "green"}, 0, 255, 0},
        {{"--monitor", "amber"}, 255, 180, 10},
    };
    TempDir dir;
    for (const auto& c : cases) {
        // A monitor list is either empty or an option followed by its value, so element 1 exists
        // whenever the list is not empty.
        SCOPED_TRACE(c.monitor.empty() ? "default" : c.monitor[1]);
        RunResult r = RunRunner(Join(Join(args, {"--display-model", "6"}),
                                     Join(c.monitor, {"--wait-text", "APPLE ][", "--screenshot",
                                                      dir.File("composite.png")})));
        // All cases write to the same file name. Checking the status first keeps a failed run from
        // being judged by the previous case's picture.
        ASSERT_EQ(r.status, 0) << r.err;
        DecodedPng png = ReadPng(dir.File("composite.png"));
        ASSERT_TRUE(png.ok);
        EXPECT_EQ(png.width, 560u);
        EXPECT_EQ(png.height, 192u);
        int lit = 0, other = 0;
        for (size_t i = 0; i < png.rgb.size(); i += 3) {
            const uint8_t* p = &png.rgb[i];
            // Each pixel must match the expected colour exactly or be black; dimmed or coloured
            // dots are counted as other.
            if (p[0] == c.r && p[1] == c.g && p[2] == c.b)
                lit++;
            else if (p[0] || p[1] || p[2])
                other++;
        }
        EXPECT_GT(lit, 100) << "the banner";
        EXPECT_EQ(other, 0);
    }
}

TEST(VideoRunnerTest, MissingCharacterFileWarnsAndDrawsTheBuiltInSet) {
    REQUIRE_FIRMWARE(args);
    TempDir dir;
    // Only the main ROM is copied, so the directory lacks character.rom. The run below therefore
    // names this directory and does not use the macro's args, which point at the full firmware
    // directory.
    WriteFileBytes(dir.File("Apple2.rom"), ReadFileBytes(rom_));
    RunResult r = RunRunner({"--rom-dir", dir.path(), "--unthrottled", "--wait-text", "APPLE ][",
                             "--screenshot", dir.File("text.png")});
    ASSERT_EQ(r.status, 0) << r.err;
    // The missing file is only a warning: the status above is still 0 and the run goes on to draw
    // text.
    EXPECT_NE(r.err.find("'character.rom' not found"), std::string::npos);
    DecodedPng png = ReadPng(dir.File("text.png"));
    ASSERT_TRUE(png.ok);
    int lit = 0; // the banner's top line
    for (unsigned y = 0; y < 8; y++)
        for (unsigned x = 0; x < 280; x++)
            lit += !png.IsBlack(x, y);
    EXPECT_GT(lit, 50);
}

TEST(VideoRunnerTest, BadValuesAndFailuresAreReported) {
    // Status 2 goes with option values that are refused, status 1 with an action that fails while
    // running. \x4 is refused for having one hex digit instead of two, while \xC3\xA9 is resolved
    // by C++ and reaches the runner as two bytes above 127.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out, err; // parts of the outputs
    } cases[] = {
        {{"--display-model", "7"}, 2, "", "--display-model"},
        {{"--monitor", "blue"}, 2, "", "--monitor"},
        {{"--display-model", "x"}, 2, "", "--display-model"},
        {{"--type", "A\\q"}, 2, "", "unknown escape"},
        {{"--type", "\\x4"}, 2, "", "bad \\x escape"},
        {{"--type", "caf\xC3\xA9"}, 2, "", "not an ASCII character"},
        {{"--timeout", "0.2", "--wait-text", "NOWHERE"}, 1, "text not found: NOWHERE", ""},
        {{"--run", "0.1", "--screenshot", "/nonexistent-dir/a.png"}, 1, "", "cannot write"},
    };
    for (const auto& c : cases) {
        RunResult r = RunRunner(c.args);
        SCOPED_TRACE(c.args[0]);
        // EXPECT, not ASSERT, so one wrong case does not hide the results of the others.
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}

} // namespace
