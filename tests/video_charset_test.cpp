/*
 * Checks how character ROM bytes become pixels in the glyph bitmap, and what InitGraphic does when
 * the ROM file is absent or not acceptable. Tests place bytes at 8 * code + row, start the video
 * from them, and read glyph rows back as strings of '#' and '.'. The fallback test calls
 * InitGraphic directly, with handlers that collect messages in a shared vector, and compares the
 * glyphs with a separate decoding of the built-in set. The last test inverts the flashing glyphs,
 * changes the display model and checks that the phase survives.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/machine/builtin_firmware.h"
#include "core/platform/alert.h"
#include "video_fixture.h"

namespace {

// A ROM of zeros with the given bytes placed.
std::vector<uint8_t> RomWith(std::initializer_list<std::pair<size_t, uint8_t>> bytes,
                             size_t size = CharacterRomSize) {
    std::vector<uint8_t> rom(size);
    // Positions are 8 * code + row and must lie below size, since the indexing does no check.
    for (auto [position, value] : bytes)
        rom[position] = value;
    return rom;
}

// The eight pixels of one glyph row: '#' for CoWhite, '.' for CoBlack.
std::string GlyphRow(Machine& m, int code, int row) {
    std::string pixels;
    for (int x = 0; x < 8; x++) {
        // Glyphs lie side by side in the bitmap, 8 pixels per code, so code 0x41 starts at x =
        // 520. A pixel of any third colour becomes '?', which makes the comparison fail visibly.
        uint8_t p = m.video.glyphBitmap->Row(row)[8 * code + x];
        pixels += p == m.video.CoWhite ? '#' : p == m.video.CoBlack ? '.' : '?';
    }
    return pixels;
}

class CharsetTest : public VideoTest {
  protected:
    // Replaces the base SetUp instead of extending it: no ROM is loaded here, so each test has to
    // start the video itself before it reads glyphs.
    void SetUp() override { ResetMachineForTest(m); }
};

TEST_F(CharsetTest, PolarityOfTheThreeCodeRanges) {
    // Bit k + 1 gives pixel k, so 0xAA (bits 1, 3, 5, 7) lights pixels 0, 2, 4 and 6. Codes below
    // 0x40 swap lit and dark: 0x54 would light 1, 3 and 5, and at code 0 it darkens them instead.
    struct Case {
        int code, row;
        uint8_t byte;
        const char* pixels;
    } cases[] = {
        {0x41, 3, 0x02, "#......."}, // normal: bit 1 is the leftmost pixel
        {0x01, 3, 0x02, ".#######"}, // inverse, and the unshown eighth pixel lit
        {0xC1, 3, 0x02, "#......."}, {0x41, 0, 0x03, "#......."}, // bit 0 is ignored
        {0x7F, 7, 0x80, "......#."}, {0x3F, 7, 0xFE, ".......#"}, {0x40, 0, 0xFE, "#######."},
        {0xFF, 7, 0xAA, "#.#.#.#."}, {0x00, 0, 0x54, "#.#.#.##"},
    };
    std::vector<uint8_t> rom(CharacterRomSize);
    for (const auto& c : cases)
        rom[8 * c.code + c.row] = c.byte;
    StartVideo(rom);
    for (const auto& c : cases)
        EXPECT_EQ(GlyphRow(m, c.code, c.row), c.pixels) << "code " << c.code << " row " << c.row;
    // Row 2 of these two codes is not in the table, so its ROM byte is still zero.
    EXPECT_EQ(GlyphRow(m, 0x41, 2), "........") << "a zero byte of a normal code";
    EXPECT_EQ(GlyphRow(m, 0x01, 2), "########") << "a zero byte of an inverse code";
}

// Both recorders append here, and the "notice|" prefix tells which channel a message used. Clear
// it before each run whose messages are counted.
std::vector<std::string> alerts;
void RecordAlert(const std::string& title, const std::string& text, const std::string& button) {
    alerts.push_back(title + "|" + text + "|" + button);
}
void RecordNotice(const std::string& text) {
    alerts.push_back("notice|" + text);
}

// Row r of glyph c as the built-in character set draws it in normal polarity.
std::string BuiltinRow(int code, int row) {
    std::string pixels;
    uint8_t byte = BuiltinCharacters[8 * code + row];
    // The comparison with inverse acts as an exclusive or. Pixel 7 has no ROM bit and counts as
    // unlit, so it comes out dark for codes from 64 up and lit below.
    bool inverse = code < 64;
    for (int k = 0; k < 8; k++)
        pixels += ((k < 7 && (byte >> (k + 1)) & 1) != inverse) ? '#' : '.';
    return pixels;
}

// A missing file is a notice (nothing to answer), a wrong one an alert.
TEST_F(CharsetTest, AMissingFileOrOneOfAnotherSizeAlertsAndTheBuiltInSetIsUsed) {
    auto sized = [](size_t size) {
        // Captures size by value because the returned lambda outlives the call to sized.
        return [size](const std::string& path) {
            WriteFileBytes(path, std::vector<uint8_t>(size, 0xFE));
        };
    };
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> make; // the file at path
        platform::RomFile result;
        // A fragment looked for inside the recorded message, so the path in front of it need not
        // be known.
        const char* alert;
    } cases[] = {
        {"no file", [](const std::string&) {}, platform::RomFile::Missing,
         "notice|'character.rom' not found"},
        {"a directory named character.rom",
         [](const std::string& path) { std::filesystem::create_directory(path); },
         platform::RomFile::Missing, "notice|'character.rom' not found"},
        {"a file of 1 byte", sized(1), platform::RomFile::Refused,
         "has 1 bytes; the size accepted is 2048. The built-in character set is used instead."},
        {"a file of 1000 bytes", sized(1000), platform::RomFile::Refused,
         "has 1000 bytes; the size accepted is 2048"},
        {"a file of 2049 bytes", sized(2049), platform::RomFile::Refused,
         "has 2049 bytes; the size accepted is 2048"},
        {"a file of 4096 bytes", sized(4096), platform::RomFile::Refused,
         "has 4096 bytes; the size accepted is 2048"},
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         platform::RomFile::Refused,
         "' is not a character set (not a regular file: a FIFO). The built-in character set is "
         "used instead."},
        {"a link to /dev/zero",
         [](const std::string& path) { ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); },
         platform::RomFile::Refused,
         "' is not a character set (not a regular file: a character device)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        c.make(dir.File("character.rom"));
        platform::SetRomDirectory(dir.path());
        alerts.clear();
        platform::SetAlertHandler(RecordAlert);
        platform::SetNoticeHandler(RecordNotice);
        // Called directly because StartVideo asserts that the ROM file was used, which no case
        // here expects.
        platform::RomFile result = InitGraphic(m);
        // The handlers come off before the checks: a failing ASSERT returns from the test at once
        // and would leave them installed for later tests.
        platform::SetAlertHandler(nullptr);
        platform::SetNoticeHandler(nullptr);
        EXPECT_EQ(result, c.result);
        // Has to be fatal, as the next line indexes alerts[0].
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_NE(alerts[0].find(c.alert), std::string::npos) << alerts[0];
        // Samples the inverse, flashing and upper ranges, including the first and last codes.
        for (int code : {0x00, 0x41, 0xC1, 0xFF})
            for (int row = 0; row < 8; row++)
                EXPECT_EQ(GlyphRow(m, code, row), BuiltinRow(code, row)) << code << " " << row;
        EXPECT_EQ(m.video.CoLookup[4], m.video.CoViolet) << "hi-res pictures do not vanish";
    }
}

TEST_F(CharsetTest, RecolouringKeepsTheFlashPhase) {
    StartVideo(RomWith({{8 * 0x41, 0x02}, {8 * 0x01, 0x02}, {8 * 0xC1, 0x02}}));
    InvertFlashingGlyphs(m);
    EXPECT_EQ(GlyphRow(m, 0x41, 0), ".#######") << "inverse phase";
    EXPECT_EQ(GlyphRow(m, 0xC1, 0), "#.......") << "codes 128-255 never flash";
    m.video.DisplayModel = 2;
    InitDisplay(m);
    // Both codes must look alike now: 0x41 because it is in its inverse phase, 0x01 because it is
    // inverse in either phase. Had InitDisplay rebuilt the glyphs in normal phase, 0x41 would show
    // a green pixel 0 on black.
    for (int x = 0; x < 8; x++) {
        EXPECT_EQ(m.video.glyphBitmap->Row(0)[8 * 0x41 + x],
                  x == 0 ? m.video.CoBlack : m.video.CoGreen)
            << x;
        EXPECT_EQ(m.video.glyphBitmap->Row(0)[8 * 0x01 + x],
                  x == 0 ? m.video.CoBlack : m.video.CoGreen)
            << x;
    }
    InvertFlashingGlyphs(m); // back to normal, in the new colour
    for (int x = 0; x < 8; x++)
        EXPECT_EQ(m.video.glyphBitmap->Row(0)[8 * 0x41 + x],
                  x == 0 ? m.video.CoGreen : m.video.CoBlack);
}

} // namespace
