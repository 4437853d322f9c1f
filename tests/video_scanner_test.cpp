// The video scanner's address sequence, and reads of the floating bus through it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/machine/bus.h"
#include "core/machine/processor_thread.h"
#include "core/video/graphic.h"
#include "core/video/video_scanner.h"
#include "png_reader.h"
#include "test_support.h"

namespace {

constexpr ScannerMode Text{false, false, false, false};
constexpr ScannerMode Text2{false, false, true, false};
constexpr ScannerMode LoRes{true, false, false, false};
constexpr ScannerMode HiRes{true, false, false, true};
constexpr ScannerMode HiRes2{true, false, true, true};
constexpr ScannerMode Mixed{true, true, false, true};

// Where the screen shows column c of text row r and of hi-res line y.
constexpr uint16_t TextAt(int base, int r, int c) {
    return static_cast<uint16_t>(base + (r & 7) * 128 + (r >> 3) * 40 + c);
}
constexpr uint16_t HiResAt(int base, int y, int c) {
    return static_cast<uint16_t>(base + (y & 7) * 1024 + ((y >> 3) & 7) * 128 + (y >> 6) * 40 + c);
}

struct ScannerCase {
    const char* what;
    int line, cycle;
    ScannerMode mode;
    uint16_t address;
};

const ScannerCase ScannerCases[] = {
    {"text, first shown byte", 0, 25, Text, 0x0400},
    {"text, last byte of the first line", 0, 64, Text, 0x0427},
    {"text, a row's eight lines fetch the same bytes", 7, 30, Text, TextAt(0x400, 0, 5)},
    {"text, row 1", 8, 25, Text, TextAt(0x400, 1, 0)},
    {"text, row 8", 64, 25, Text, TextAt(0x400, 8, 0)},
    {"text, last byte of the screen", 191, 64, Text, TextAt(0x400, 23, 39)},
    {"text, page 2", 100, 40, Text2, TextAt(0x800, 12, 15)},
    {"text, horizontal blanking: the 24 bytes before the line, plus $1000", 0, 1, Text, 0x1468},
    {"text, the counter's rest state fetches as its first count", 0, 0, Text, 0x1468},
    {"text, end of horizontal blanking", 0, 24, Text, 0x147F},
    {"text, vertical blanking continues the row sequence", 192, 25, Text, 0x0478},
    {"lo-res reads as text", 77, 33, LoRes, TextAt(0x400, 9, 8)},
    {"hi-res, first byte", 0, 25, HiRes, 0x2000},
    {"hi-res, line 1", 1, 25, HiRes, HiResAt(0x2000, 1, 0)},
    {"hi-res, line 100", 100, 30, HiRes, HiResAt(0x2000, 100, 5)},
    {"hi-res, last byte", 191, 64, HiRes, HiResAt(0x2000, 191, 39)},
    {"hi-res, page 2", 150, 50, HiRes2, HiResAt(0x4000, 150, 25)},
    {"hi-res, horizontal blanking has no $1000", 8, 1, HiRes, HiResAt(0x2000, 8, 0) + 0x68},
    {"mixed, line 159 is hi-res", 159, 25, Mixed, HiResAt(0x2000, 159, 0)},
    {"mixed, line 160 is text row 20", 160, 25, Mixed, TextAt(0x400, 20, 0)},
    {"mixed, line 191 is text row 23", 191, 64, Mixed, TextAt(0x400, 23, 39)},
};

TEST(VideoScanner, AddressSequenceOfTheCounters) {
    for (const ScannerCase& c : ScannerCases)
        EXPECT_EQ(ScannerAddress(c.line, c.cycle, c.mode), c.address)
            << c.what << ": got $" << std::hex << ScannerAddress(c.line, c.cycle, c.mode);
}

// Cycle counts against the ][+ video timing (Sather, ch. 3 and 5): a frame of 262 lines of 65
// cycles is 17,030 cycles; a line's horizontal counter is $00, then $40-$7F, shown from $58
// (cycle 25) as columns 0-39; lines 256-261 (V $0FA-$0FF) fetch as lines 250-255. The address is
// Sather's sum: S = (13 + H5-H3 + 5 x (V7 V6)) & 15 gives offset 8 S + (H & 7) in a 128-byte
// group; text adds 128 x V5-V3 to $0400 (and $1000 in horizontal blanking on the ][+).
struct TimingCase {
    int64_t cycles;
    int line, hState; // -1: no shown column
    int column;
    ScannerMode mode;
    uint16_t address;
};
const TimingCase TimingCases[] = {
    {0, 0, 0x00, -1, Text, 0x1468},              // S = 13, offset $68
    {1, 0, 0x40, -1, Text, 0x1468},              // $40 fetches as $00
    {25, 0, 0x58, 0, Text, 0x0400},              // S = 16 & 15 = 0
    {64, 0, 0x7F, 39, Text, 0x0427},             // S = 4, offset $27
    {65, 1, 0x00, -1, Text, 0x1468},             // line 1, row 0
    {8 * 65 + 25, 8, 0x58, 0, Text, 0x0480},     // row 1: V3 = 1
    {64 * 65 + 25, 64, 0x58, 0, Text, 0x0428},   // lines 64-127: S = 5, offset $28
    {128 * 65 + 25, 128, 0x58, 0, Text, 0x0450}, // lines 128-191: S = 10, offset $50
    {191 * 65 + 64, 191, 0x7F, 39, Text, 0x07F7},
    {192 * 65 + 25, 192, 0x58, -1, Text, 0x0478}, // blanking: S = 15, offset $78
    {256 * 65 + 25, 256, 0x58, -1, Text, 0x07F8}, // as line 250: V5-V3 = 7
    {17029, 261, 0x7F, -1, Text, 0x079F},         // as line 255: S = 3, offset $1F
    {17030, 0, 0x00, -1, Text, 0x1468},           // the next frame
    {100 * 65 + 30, 100, 0x5D, 5, HiRes, 0x2000 + 4 * 1024 + 4 * 128 + 40 + 5},
    {5 * 17030 + 170 * 65 + 40, 170, 0x67, 15, Mixed, 0x0400 + 5 * 128 + 80 + 15}, // row 21
};

TEST(VideoScanner, CycleCountsGiveLineColumnAndAddress) {
    for (const TimingCase& c : TimingCases) {
        SCOPED_TRACE(c.cycles);
        ScannerPosition at = ScannerAt(c.cycles);
        EXPECT_EQ(at.line, c.line);
        EXPECT_EQ(at.cycle == 0 ? 0 : 0x3F + at.cycle, c.hState);
        EXPECT_EQ(at.line < 192 && at.cycle >= 25 ? at.cycle - 25 : -1, c.column);
        EXPECT_EQ(ScannerAddress(at.line, at.cycle, c.mode), c.address)
            << "got $" << std::hex << ScannerAddress(at.line, at.cycle, c.mode);
    }
}

// Every cycle of the frame, blanking included, against the video timing sheet's table of the
// offset in a 128-byte group the scanner fetches (from Sather's counter sums): for each third of
// the screen (and the blanking lines), where the three 8-cycle stretches of horizontal blanking
// and the 40 shown cycles start. Lines 256-261 fetch as 250-255 (the count's low 8 bits), state
// $00 as $40; text and lo-res add $1000 in horizontal blanking.
TEST(VideoScanner, EveryCycleOfTheFrameFetchesWhereTheTimingSheetSays) {
    const int starts[4][4] = {
        {0x68, 0x70, 0x78, 0x00}, // lines 0-63
        {0x10, 0x18, 0x20, 0x28}, // 64-127
        {0x38, 0x40, 0x48, 0x50}, // 128-191
        {0x60, 0x68, 0x70, 0x78}, // 192-255
    };
    for (int line = 0; line < ScannerFrameLines; line++)
        for (int cycle = 0; cycle < ScannerLineCycles; cycle++) {
            int v = line < 256 ? line : line - 6;
            int h = cycle == 0 ? 0x40 : 0x3F + cycle;
            int stretch = h < 0x58 ? (h - 0x40) / 8 : 3;
            int into = h < 0x58 ? (h - 0x40) % 8 : h - 0x58;
            int offset = (starts[v / 64][stretch] + into) & 0x7F;
            int group = 128 * ((v >> 3) & 7);
            int text = 0x400 + group + offset + (h < 0x58 ? 0x1000 : 0);
            int hires = 0x2000 + 1024 * (v & 7) + group + offset;
            ASSERT_EQ(ScannerAddress(line, cycle, Text), text)
                << "line " << line << " cycle " << cycle;
            ASSERT_EQ(ScannerAddress(line, cycle, HiRes), hires)
                << "line " << line << " cycle " << cycle;
        }
}

TEST(VideoScanner, EveryShownByteIsFetchedOncePerFrameLine) {
    // Each of the 192 x 40 shown positions of hi-res page 1 fetches a distinct byte, together
    // the whole page but its 8 x 64 unshown holes.
    std::vector<int> seen(0x2000, 0);
    for (int line = 0; line < 192; line++)
        for (int cycle = 25; cycle < 65; cycle++)
            seen[ScannerAddress(line, cycle, HiRes) - 0x2000]++;
    int shown = 0;
    for (int count : seen) {
        EXPECT_LE(count, 1);
        shown += count;
    }
    EXPECT_EQ(shown, 192 * 40);
}

class FloatingBusTest : public MachineTest {
  protected:
    void SetUp() override {
        ResetMachineForTest(m);
        m.video.Graph_Text = 1;
        m.video.All_4Lines = 0;
        m.video.PageSwitch = 0;
        m.video.Lo_HiGraph = 1;
    }
    // The cycle count where the scanner is at (line, cycle) of frame `frame`.
    void At(int64_t frame, int line, int cycle) {
        m.clock.EmulatedCycles = frame * ScannerFrameCycles + line * ScannerLineCycles + cycle;
    }
};

TEST_F(FloatingBusTest, ReadsThatDriveNothingSeeTheFetchedByte) {
    m.memory.ram[HiResAt(0x2000, 100, 5)] = 0x5A;
    m.memory.ram[TextAt(0x400, 12, 5)] = 0xC1;
    At(3, 100, 30);
    for (uint16_t address : {0xC010, 0xC020, 0xC030, 0xC040, 0xC057, 0xC070, 0xC090, 0xC0FF})
        EXPECT_EQ(ReadBus(m, address), 0x5A) << std::hex << address;
    EXPECT_EQ(ReadBus(m, 0xC051), 0x5A) << "the byte was fetched before the switch to text";
    EXPECT_EQ(ReadBus(m, 0xC051), 0xC1) << "then text row 12";
    EXPECT_EQ(ReadBus(m, 0xC080), 0x80) << "the language card answers";
    At(3, 100, 31);
    EXPECT_EQ(ReadBus(m, 0xC050), 0x00) << "one cycle later, the next column";
}

#ifdef TARVELIN_TEST_PROGRAMS
// A program of programs/, its wait before the sync loop set to `wait`, run through the runner
// from $6000 with the actions `actions`.
RunResult RunProgram(const TempDir& dir, const char* name, uint8_t wait,
                     const std::vector<std::string>& actions) {
    std::vector<uint8_t> image = ReadFileBytes(std::string(TARVELIN_TEST_PROGRAMS "/") + name);
    EXPECT_EQ(image.size(), 65536u);
    if (image.size() != 65536u) return {};
    image[0x300] = wait;
    std::string path = dir.File(name);
    WriteFileBytes(path, image);
    std::vector<std::string> args = {"--rom-dir", dir.path(), "--unthrottled", "--memory-image",
                                     path,        "--pc",     "6000"};
    args.insert(args.end(), actions.begin(), actions.end());
    return RunRunner(args);
}
#endif

// The floating-bus program of programs/floating_bus.s, run through the runner with different
// waits before its sync loop: it stops on one of the columns its 6- or 7-cycle loop can first
// catch, finds the same column one frame later, three columns further 3 cycles after that,
// and the empty next line 65 cycles later.
TEST(FloatingBusProgram, SynchronisesWithTheDisplay) {
#ifndef TARVELIN_TEST_PROGRAMS
    GTEST_SKIP() << "ca65 was not found: the test programs were not assembled";
#else
    TempDir dir;
    std::vector<int> firsts;
    for (uint8_t wait : {1, 2, 3, 5, 8, 13}) {
        RunResult run =
            RunProgram(dir, "floating_bus.bin", wait, {"--until-trap", "--screen-text"});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        size_t at = run.out.find("SYNC ");
        ASSERT_NE(at, std::string::npos) << run.out;
        unsigned first = 0, frame = 0, later = 0, line = 0;
        ASSERT_EQ(
            std::sscanf(run.out.c_str() + at, "SYNC %x %x %x %x", &first, &frame, &later, &line), 4)
            << run.out;
        SCOPED_TRACE(run.out.substr(at, 16));
        EXPECT_GE(first, 1u);
        EXPECT_LE(first, 7u);
        EXPECT_EQ(frame, first);
        EXPECT_EQ(later, first + 3);
        EXPECT_EQ(line, 0u);
        firsts.push_back(static_cast<int>(first));
    }
    EXPECT_NE(std::count(firsts.begin(), firsts.end(), firsts[0]), static_cast<long>(firsts.size()))
        << "the waits put the sync loop at more than one place of the frame";
#endif
}

// The split of programs/split.s: hi-res (white) on lines 0-95, lo-res colour 1 on 96-191,
// switched at counted cycles after a floating-bus sync, whichever column the sync caught (the
// waits before its loop).
TEST(FloatingBusProgram, SwitchesTheDisplayModeWhereItsCyclesSay) {
#ifndef TARVELIN_TEST_PROGRAMS
    GTEST_SKIP() << "ca65 was not found: the test programs were not assembled";
#else
    TempDir dir;
    std::string shot = dir.File("split.png");
    for (uint8_t wait : {1, 2, 3, 5, 8, 13, 21}) {
        SCOPED_TRACE("wait " + std::to_string(wait));
        RunResult run = RunProgram(dir, "split.bin", wait, {"--run", "0.5", "--screenshot", shot});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        DecodedPng png = ReadPng(shot);
        ASSERT_TRUE(png.ok);
        ASSERT_EQ(png.height, 192u);
        const uint8_t* white = &png.rgb[0];
        const uint8_t* lores = &png.rgb[3 * 191 * png.width];
        EXPECT_NE(std::vector<uint8_t>(white, white + 3), std::vector<uint8_t>(lores, lores + 3));
        for (unsigned y = 0; y < 192; y++)
            for (unsigned x = 0; x < png.width; x++) {
                const uint8_t* p = &png.rgb[3 * (y * png.width + x)];
                const uint8_t* want = y < 96 ? white : lores;
                ASSERT_TRUE(std::equal(p, p + 3, want)) << "x " << x << " y " << y;
            }
    }
#endif
}

} // namespace
