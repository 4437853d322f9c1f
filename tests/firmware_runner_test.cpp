// The built-in firmware end to end through tarvelin-run, and the firmware files users have.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "png_reader.h"
#include "test_support.h"

namespace {

// The search resumes one character after each match, so overlapping matches count too: "AA" occurs
// twice in "AAA".
int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        n++;
    return n;
}

// A DOS-order disk image whose boot sector prints a message through COUT and goes to the
// monitor prompt.
std::vector<uint8_t> MessageDisk(const std::string& message) {
    // 35 tracks of 16 sectors of 256 bytes, 143360 in all and zero outside the boot sector.
    std::vector<uint8_t> disk(35 * 16 * 256);
    // The boot firmware loads this sector at $0800 and enters it at $0801. The code is 17 ($11)
    // bytes long, so the text right behind it starts at $0811, the address the LDA uses. Changing
    // the code's length means changing that operand and the branch offsets.
    const uint8_t code[] = {
        0x01,             // $0800: one sector to load
        0xA0, 0x00,       // $0801: LDY #0
        0xB9, 0x11, 0x08, // $0803: LDA $0811,Y
        0xF0, 0x06,       //        BEQ $080E
        0x20, 0xED, 0xFD, //        JSR COUT
        0xC8,             //        INY
        0xD0, 0xF5,       //        BNE $0803
        0x4C, 0x69, 0xFF, // $080E: JMP MONZ
    };
    std::copy(std::begin(code), std::end(code), disk.begin());
    size_t at = sizeof code;
    // Screen codes for normal characters have bit 7 set, which also keeps a text byte from being
    // taken for the zero at the end. Only this sector is loaded, so 239 bytes remain for the text,
    // two returns and the zero: a message may have up to 236 characters.
    for (char c : "\r" + message + "\r")
        disk[at++] = static_cast<uint8_t>(c | 0x80);
    disk[at] = 0;
    return disk;
}

class BuiltinFirmwareTest : public ::testing::Test {
  protected:
    // Runs with an empty firmware directory.
    RunResult Run(std::vector<std::string> args) {
        // The common options go in front, so the firmware directory is set before the steps a test
        // lists.
        args.insert(args.begin(), {"--rom-dir", empty.path(), "--unthrottled"});
        return RunRunner(args);
    }
    // Nothing may be put into `empty`, or the runs would no longer fall back to the built-in
    // firmware. Files a test makes belong in `dir`.
    TempDir empty, dir;
};

TEST_F(BuiltinFirmwareTest, BannerAfterTheAlerts) {
    RunResult run = Run({"--run", "1", "--screen-text"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("'Apple2.rom' not found!"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("'character.rom' not found"), std::string::npos) << run.err;
    std::vector<std::string> screen = Lines(run.out);
    ASSERT_EQ(screen.size(), 24u) << run.out;
    // rfind with position 0 can match only at the start, so this tests that the row begins with
    // the banner.
    EXPECT_EQ(screen[0].rfind("TARVELIN OPEN FIRMWARE - NO BASIC", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("APPLE2.ROM AND CHARACTER.ROM"), std::string::npos);
    EXPECT_NE(run.out.find("$HOME/.LOCAL/SHARE/TARVELIN"), std::string::npos);
    EXPECT_EQ(screen[10], "*") << "the monitor prompt";
}

// Typed text keeps its backslashes for the runner to decode. In the first case A9 C1 loads "A"
// with bit 7 set, JSR $FDED prints it and RTS returns to the prompt. In the listing at $0310, D0
// FE branches to $0312 - 2 = $0310, its own address.
TEST_F(BuiltinFirmwareTest, MonitorCommands) {
    struct Case {
        const char* typed;
        // Each of these has to occur somewhere on the screen; their order is not checked.
        std::vector<const char*> shown;
    } cases[] = {
        {"300: A9 C1 20 ED FD 60\\r300G\\r", {"\n*300G\nA\n*\n"}},
        {"300:A9 C1\\r300.301\\r300\\r", {"\n0300- A9 C1\n", "\n0300- A9\n"}},
        {"300: A9 C1 20 ED FD 60\\r300L\\r",
         {"0300-  A9 C1     LDA #$C1\n0302-  20 ED FD  JSR $FDED\n0305-  60        RTS\n"}},
        {"310: D0 FE 6C 34 12 B1 3C\\r310L\\r",
         {"0310-  D0 FE     BNE $0310", "0312-  6C 34 12  JMP ($1234)",
          "0315-  B1 3C     LDA ($3C),Y"}},
        {"300: A2 42 00\\r300G\\r", {"0302- A=", " X=42 "}}, // BRK shows where and the registers
        {"999\\x08\\x08\\x08300\\r", {"\n0300- 00\n"}},      // backspace
        {"999\\x18300\\r", {"\n*999\\\n*300\n0300- 00\n"}},  // Ctrl-X cancels the line
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The first half second lets the firmware reach its prompt before keys arrive, the second
        // lets the command finish.
        RunResult run = Run({"--run", "0.5", "--type", c.typed, "--run", "0.5", "--screen-text"});
        ASSERT_EQ(run.status, 0) << run.err;
        for (const char* text : c.shown)
            EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
    }
}

TEST_F(BuiltinFirmwareTest, ColourTestShowsLoresBarsThenHiresBands) {
    std::string lores = dir.File("lores.png"), hires = dir.File("hires.png");
    // The steps run in the order given, so one run yields both pictures: C starts the test, and
    // the space moves on from the lo-res bars to the hi-res bands.
    RunResult run = Run({"--run", "0.5", "--type", "C\\r", "--run", "0.5", "--screenshot", lores,
                         "--type", " ", "--run", "1", "--screenshot", hires});
    ASSERT_EQ(run.status, 0) << run.err;
    DecodedPng bars = ReadPng(lores);
    ASSERT_TRUE(bars.ok);
    ASSERT_EQ(bars.width, 280u);
    auto colour = [](const DecodedPng& png, unsigned x, unsigned y) {
        // Pixels are stored row by row, three bytes each.
        const uint8_t* p = &png.rgb[3 * (y * png.width + x)];
        return std::tuple{p[0], p[1], p[2]};
    };
    std::set<std::tuple<uint8_t, uint8_t, uint8_t>> seen;
    // A column is 7 pixels wide, so the sample falls in the middle of the 14-pixel bar: x = 35 for
    // bar 0 and 245 for bar 15.
    for (int c = 0; c < 16; c++) // bar c fills text columns 4 + 2c and 5 + 2c
        seen.insert(colour(bars, static_cast<unsigned>((4 + 2 * c) * 7 + 7), 80));
    EXPECT_EQ(seen.size(), 16u) << "sixteen different colours";
    EXPECT_EQ(colour(bars, 7 * 4 + 3, 10), (std::tuple<uint8_t, uint8_t, uint8_t>{0, 0, 0}));
    EXPECT_EQ(colour(bars, 7 * 35 + 3, 150),
              (std::tuple<uint8_t, uint8_t, uint8_t>{255, 255, 255}));

    DecodedPng bands = ReadPng(hires);
    ASSERT_TRUE(bands.ok);
    std::set<std::tuple<uint8_t, uint8_t, uint8_t>> coloured;
    // The 280 pixels split into eight bands of 35; adding 17 samples the middle, such as x = 52
    // for band 1.
    for (int band : {1, 2, 5, 6}) // violet, green, blue, orange
        coloured.insert(colour(bands, static_cast<unsigned>(band * 35 + 17), 60));
    EXPECT_EQ(coloured.size(), 4u);
    // Four different colours could still include black, which would mean a band was not drawn.
    EXPECT_EQ(coloured.count({0, 0, 0}), 0u);
}

TEST_F(BuiltinFirmwareTest, DiskBootsAtResetAndWithB) {
    std::string disk = dir.File("hello.dsk");
    WriteFileBytes(disk, MessageDisk("HELLO FROM THE BOOT SECTOR"));
    // The first screen shows the boot at reset, the second the one started by typing B.
    RunResult run = Run({"--disk1", disk, "--run", "2", "--screen-text", "--type", "B\\r", "--run",
                         "2", "--screen-text"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines = Lines(run.out);
    // Other output may come before the screens, so only the last 2 * 24 lines are kept. The run
    // must have printed at least that many.
    lines.erase(lines.begin(), lines.end() - 48); // the two screens
    std::string first, second;
    for (int i = 0; i < 24; i++) {
        first += lines[i] + "\n";
        second += lines[24 + i] + "\n";
    }
    EXPECT_EQ(Count(first, "HELLO FROM THE BOOT SECTOR"), 1) << first;
    EXPECT_EQ(Count(first, "TARVELIN OPEN FIRMWARE"), 1) << "the banner comes first";
    // The second boot does not clear the screen, so the first message is still there above the new
    // one.
    EXPECT_EQ(Count(second, "HELLO FROM THE BOOT SECTOR"), 2) << second;
}

TEST_F(BuiltinFirmwareTest, ProdosReachesItsVolumeMenu) {
    REQUIRE_TEST_DATA(prodos, "apple2/prodos-2.4.3.po");
    std::string disk = dir.File("prodos.po");
    // The run gets a copy, which leaves the shared image alone and gives the last check something
    // to compare.
    WriteFileBytes(disk, ReadFileBytes(prodos));
    RunResult run = Run({"--prodos-order", "--disk1", disk, "--wait-text", "S6,D1:/PRODOS.2.4.3",
                         "--run", "0.5", "--screen-text"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("BITSY  BYE"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("- BASIC.SYSTEM"), std::string::npos) << "the volume's files";
    EXPECT_EQ(ReadFileBytes(disk), ReadFileBytes(prodos)) << "nothing written";
}

// The firmware files users have: 20480-byte files, and dumps of $C000-$FFFF and $D000-$FFFF.
class FirmwareFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // An empty path means the file is absent. Skipping in SetUp keeps the test bodies from
        // running without their data.
        rom = TestDataFile("apple2/Apple2.rom");
        characters = TestDataFile("apple2/character.rom");
        master = TestDataFile("apple2/dos33-master.dsk");
        if (rom.empty() || characters.empty() || master.empty())
            GTEST_SKIP()
                << "test data apple2/Apple2.rom, character.rom or dos33-master.dsk is absent";
    }
    // A firmware directory holding the last `size` bytes of the shared Apple2.rom.
    std::string Cut(size_t size) {
        std::vector<uint8_t> bytes = ReadFileBytes(rom);
        // A dump ends at $FFFF like the full file, so the tail is what counts: the last 16384
        // bytes are $C000-$FFFF, the last 12288 are $D000-$FFFF. `size` must not exceed the file's
        // length.
        WriteFileBytes(dir.File("Apple2.rom"),
                       std::vector<uint8_t>(bytes.end() - static_cast<long>(size), bytes.end()));
        WriteFileBytes(dir.File("character.rom"), ReadFileBytes(characters));
        return dir.path();
    }
    RunResult BootDos(const std::string& romDir) {
        // Waiting for the DOS greeting and then a fixed half second stops each run at a comparable
        // point, which the comparison of whole screens relies on.
        return RunRunner({"--rom-dir", romDir, "--unthrottled", "--disk1", master, "--wait-text",
                          "DOS VERSION 3.3", "--run", "0.5", "--screen-text"});
    }
    std::string rom, characters, master;
    TempDir dir;
};

TEST_F(FirmwareFilesTest, CutDumpsBootDosLikeTheFullFile) {
    std::string romDir = rom.substr(0, rom.rfind('/'));
    RunResult full = BootDos(romDir);
    ASSERT_EQ(full.status, 0) << full.err;
    EXPECT_EQ(full.err.find("not found"), std::string::npos) << full.err;
    EXPECT_EQ(full.out.find("TARVELIN"), std::string::npos) << "nothing of ours on the screen";
    for (size_t size : {16384u, 12288u}) {
        SCOPED_TRACE(size);
        RunResult cut = BootDos(Cut(size));
        ASSERT_EQ(cut.status, 0) << cut.err;
        // Equal messages matter as much as equal screens: an alert about a cut file would show up
        // here.
        EXPECT_EQ(cut.err, full.err);
        EXPECT_EQ(cut.out, full.out);
    }
}

TEST_F(FirmwareFilesTest, AnotherSizeIsRefusedWithTheBuiltInFirmware) {
    // One byte more than an accepted dump, so a check for a minimum size alone would let it
    // through.
    Cut(12289);
    RunResult run = RunRunner({"--rom-dir", dir.path(), "--run", "1", "--screen-text"});
    EXPECT_NE(run.err.find("Apple2.rom' has 12289 bytes; the sizes accepted are 20480"),
              std::string::npos)
        << run.err;
    // Refusing the file does not end the run; the machine starts with the built-in firmware.
    EXPECT_NE(run.out.find("TARVELIN OPEN FIRMWARE"), std::string::npos) << run.out;
}

} // namespace
