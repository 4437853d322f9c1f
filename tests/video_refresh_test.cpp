/*
 * Checks the path from a memory write to the screen: a bus write marks its byte in RefMem, and a
 * refresh draws the marked bytes that the current mode shows, clears their marks and copies the
 * enclosing rectangle to the view. Tests set a mode, write through the bus, refresh, then compare
 * the copied rectangle, the bitmap pixels and sometimes the marks left over. Bytes put straight
 * into RAM bypass the marking, which lets tests tell a redraw caused by a mark from one caused by
 * something else. The fixture refreshes once beforehand, so that later rectangles show just what a
 * test changed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/machine/bus.h"
#include "video_fixture.h"

namespace {

using platform::Rect;

class RefreshTest : public VideoTest {
  protected:
    void SetUp() override {
        VideoTest::SetUp();
        Refresh(); // the screen as InitGraphic leaves it, marks consumed
    }
};

TEST_F(RefreshTest, NoWriteDrawsAndCopiesNothing) {
    EXPECT_EQ(Refresh(), NoCopy);
    EXPECT_EQ(view.Copies(), 0);
    // A minimum above the maximum on both axes is how the empty changed area is held between
    // refreshes.
    EXPECT_GT(m.video.Xmin, m.video.Xmax);
    EXPECT_GT(m.video.Ymin, m.video.Ymax);
}

TEST_F(RefreshTest, TextCellsAreGlyphCopiesAndHolesAreSkipped) {
    // Rows are interleaved: row r starts at 0x0400 + 128 * (r & 7) + 40 * (r >> 3), so row 8 is at
    // 0x0428 and row 23 at 0x07D0. Three rows fill 120 of each 128 bytes; the last 8, such as
    // 0x0478, are the holes.
    struct Case {
        uint16_t address;
        uint8_t code;
        int column, row; // column -1: a screen hole
    } cases[] = {
        {0x0400, 0xC1, 0, 0},   {0x0427, 0x01, 39, 0}, {0x0428, 0x41, 0, 8},
        {0x0450, 0xFF, 0, 16},  {0x0480, 0x20, 0, 1},  {0x07D0, 0x7F, 0, 23},
        {0x07F7, 0x80, 39, 23}, {0x0478, 0xC1, -1, 0}, {0x07FF, 0xC1, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "address " << std::hex << c.address);
        // A full copy of the bitmap, so that a hole can be shown to change no pixel at all, not
        // merely to cause no copy.
        std::vector<uint8_t> before(m.video.screenBitmap->Bits(),
                                    m.video.screenBitmap->Bits() +
                                        m.video.screenBitmap->BytesPerRow() * ScreenHeight);
        WriteBus(m, c.address, c.code);
        Rect copied = Refresh();
        if (c.column < 0) {
            EXPECT_EQ(copied, NoCopy);
            EXPECT_EQ(0, std::memcmp(before.data(), m.video.screenBitmap->Bits(), before.size()));
            continue;
        }
        EXPECT_EQ(m.RefMem[c.address], 0) << "the mark is consumed";
        int x = 7 * c.column, y = 8 * c.row;
        EXPECT_EQ(copied, (Rect{x, y, x + 6, y + 7}));
        EXPECT_TRUE(CellShowsGlyph(c.column, c.row, c.code));
    }
}

TEST_F(RefreshTest, TextPageOnlyDrawnWhenDisplayed) {
    SetModes(0, 0, 1, 0);
    WriteBus(m, 0x0400, 0xC1);
    EXPECT_EQ(Refresh(), NoCopy) << "page 1 is hidden while page 2 shows";
    EXPECT_EQ(m.RefMem[0x0400], 1) << "its mark waits";
    // Page 2 starts at 0x0800, so this is column 1 of row 0, x 7 to 13.
    WriteBus(m, 0x0801, 0xC2);
    EXPECT_EQ(Refresh(), (Rect{7, 0, 13, 7}));
    EXPECT_TRUE(CellShowsGlyph(1, 0, 0xC2));
    ReadBus(m, 0xC054); // page 1: the switch marks it whole
    EXPECT_EQ(Refresh(), (Rect{0, 0, 279, 191}));
    EXPECT_TRUE(CellShowsGlyph(0, 0, 0xC1));
}

TEST_F(RefreshTest, LoresCellsAreTwoBlocksLowNibbleOnTop) {
    SetModes(1, 0, 0, 0);
    WriteBus(m, 0x0400, 0x1F);
    WriteBus(m, 0x07D1, 0x5A); // row 23, column 1
    // One rectangle encloses both cells: (0, 0)-(6, 7) and (7, 184)-(13, 191) join into the full
    // height, although nothing between them changed.
    EXPECT_EQ(Refresh(), (Rect{0, 0, 13, 191}));
    for (int x = 0; x < 7; x++)
        for (int y = 0; y < 8; y++) {
            EXPECT_EQ(Pixel(x, y), m.video.PaletteIndex[y < 4 ? 15 : 1]) << x << "," << y;
            EXPECT_EQ(Pixel(7 + x, 184 + y), m.video.PaletteIndex[y < 4 ? 10 : 5]) << x << "," << y;
        }
}

TEST_F(RefreshTest, MixedModeShowsTextRowsTwentyToTwentyThree) {
    // 0x0650 is offset 592 = 4 * 128 + 80, which is row 20, the first text row in mixed mode.
    // 0x0628 is row 12 and still graphics, where 0x12 puts colour 2 in the upper block.
    struct Case {
        uint8_t hires;
        uint16_t address;
        bool glyph; // drawn as a glyph, else as lo-res blocks
    } cases[] = {{0, 0x0650, true}, {0, 0x0628, false}, {1, 0x0650, true}, {1, 0x07D0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "hires " << int(c.hires) << " address " << std::hex << c.address);
        SetModes(1, 1, 0, c.hires);
        WriteBus(m, c.address, 0x12);
        Rect copied = Refresh();
        // The low ten bits are the offset in the 1K text page, which TextMap turns into column and
        // row.
        int offset = c.address & 1023, column = TextMap.XText[offset], row = TextMap.YText[offset];
        EXPECT_EQ(copied, (Rect{7 * column, 8 * row, 7 * column + 6, 8 * row + 7}));
        if (c.glyph)
            EXPECT_TRUE(CellShowsGlyph(column, row, 0x12));
        else
            EXPECT_EQ(Pixel(7 * column, 8 * row), m.video.PaletteIndex[2]);
    }
}

TEST_F(RefreshTest, MixedHiresLeavesLinesUnderTheTextAndKeepsTextMarks) {
    SetModes(1, 1, 0, 1);
    WriteBus(m, 0x2250, 0x7F); // line 160, under text row 20
    WriteBus(m, 0x3FD0, 0x7F); // line 191
    WriteBus(m, 0x0400, 0xC1); // text row 0, under the graphics
    // The hi-res lines are covered by text and the text row by graphics, so none of the three
    // writes is visible yet.
    EXPECT_EQ(Refresh(), NoCopy);
    EXPECT_TRUE(CellShowsGlyph(0, 20, m.memory.ram[0x0650]));
    EXPECT_EQ(m.RefMem[0x0400], 1) << "the text page's mark waits until its row shows";
    ReadBus(m, 0xC052); // full screen: uncovers the lines
    EXPECT_EQ(Refresh(), (Rect{0, 160, 279, 191}));
    EXPECT_EQ(Pixel(0, 160), m.video.CoWhite);
    EXPECT_EQ(Pixel(3, 191), m.video.CoWhite);
}

TEST_F(RefreshTest, FullScreenHiresKeepsTextMarks) {
    SetModes(1, 0, 0, 1);
    WriteBus(m, 0x0400, 0xC1);
    Refresh();
    // The hi-res refresh leaves text marks alone, so a write made while text is hidden is not
    // lost.
    EXPECT_EQ(m.RefMem[0x0400], 1);
}

// A span of columns a to b copies x from 7 * a - 2 to 7 * b + 9, clamped to 0 and 279, because a
// changed byte can recolour pixels of its neighbours. Columns 5 and 8 give 33 to 65; column 39
// gives 271 and a right edge of 282 cut to 279.
TEST_F(RefreshTest, HiresSpansAndTheirRectangles) {
    struct Case {
        std::string name;
        std::vector<uint16_t> writes;
        Rect copied;
    } cases[] = {
        {"first byte", {0x2000}, {0, 0, 9, 0}},
        {"last column, clamped", {0x2027}, {271, 0, 279, 0}},
        {"two lines", {0x2000, 0x2400}, {0, 0, 9, 1}},
        {"row 8", {0x2028}, {0, 64, 9, 64}},
        {"row 23 line 7", {0x3FF7}, {271, 191, 279, 191}},
        {"columns 5 and 8", {0x2005, 0x2008}, {33, 0, 65, 0}},
        {"hole", {0x2078}, NoCopy},
        {"hole after a byte", {0x2027, 0x2078}, {271, 0, 279, 0}},
        {"page 2 while page 1 shows", {0x4000}, NoCopy},
    };
    SetModes(1, 0, 0, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint16_t a : c.writes)
            WriteBus(m, a, 0x55);
        // Some addresses recur with the same value 0x55 and must still be copied: the write itself
        // sets the mark, whether or not the byte changes.
        EXPECT_EQ(Refresh(), c.copied);
        for (uint16_t a : c.writes) // shown bytes: page 1, no hole
            if (a < 0x4000 && (a & 127) < 120) { EXPECT_EQ(m.RefMem[a], 0); }
    }
}

// A single unmarked column between two marked ones is drawn as part of one span, while a gap of
// two columns splits it. Columns 5 and 7 therefore redraw column 6, but columns 5 and 8 do not.
TEST_F(RefreshTest, OneUnmarkedByteBetweenMarkedOnesIsRedrawn) {
    SetModes(1, 0, 0, 1);
    struct Case {
        uint16_t second;
        bool middle_redrawn;
    } cases[] = {{0x2007, true}, {0x2008, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.second);
        // Both bitmaps are blanked so that a pixel lit by the previous case cannot be taken for
        // one drawn by this refresh.
        for (platform::Bitmap* screen : {m.video.screenBitmap.get(), m.video.scanBitmap.get()})
            screen->FillRect(screen->Bounds(), m.video.CoBlack);
        m.memory.ram[0x2006] = 0x7F; // written behind the bus's back: not marked
        m.memory.ram[0x2007] = 0x7F;
        WriteBus(m, 0x2005, 0x00);
        WriteBus(m, c.second, 0x00);
        Refresh();
        // Column 6 covers x 42 to 48. Column 5 alone redraws up to 44 and column 7 alone from 47,
        // so 45 is lit only if column 6 itself was drawn.
        EXPECT_EQ(Pixel(45, 0) != m.video.CoBlack, c.middle_redrawn); // column 6
        // Clears 0x2005 to 0x2008 directly in RAM, which leaves no marks for the next case.
        std::memset(m.memory.ram + 0x2005, 0, 4);
    }
}

TEST_F(RefreshTest, HiresPixelColoursFollowNeighboursParityAndPaletteBit) {
    struct Lit {
        int x;
        // A pointer, so the colour is read when it is compared.
        const uint8_t* colour;
    };
    // Bit 0 is the leftmost pixel. A lone pixel is violet at even x and green at odd x, or blue
    // and orange with bit 7 set; two adjacent ones are white. Parity follows the screen x, not the
    // bit: 0x02 in column 1 is x 8 and so violet. A gap takes the colour of the pixels around it,
    // as in 0x1B, where dark x 2 between x 1 and 3 turns green. The 0x40, 0x01 case shows
    // adjacency working across the byte border.
    struct Case {
        uint8_t byte0, byte1;
        std::vector<Lit> pixels;
    } cases[] = {
        {0x01, 0x00, {{0, &m.video.CoViolet}, {1, &m.video.CoBlack}, {2, &m.video.CoBlack}}},
        {0x02, 0x00, {{0, &m.video.CoBlack}, {1, &m.video.CoGreen}, {2, &m.video.CoBlack}}},
        {0x81, 0x00, {{0, &m.video.CoBlue}, {1, &m.video.CoBlack}}},
        {0x82, 0x00, {{1, &m.video.CoOrange}}},
        {0x03, 0x00, {{0, &m.video.CoWhite}, {1, &m.video.CoWhite}, {2, &m.video.CoBlack}}},
        {0x05,
         0x00,
         {{0, &m.video.CoViolet},
          {1, &m.video.CoViolet},
          {2, &m.video.CoViolet},
          {3, &m.video.CoBlack}}},
        {0x85, 0x00, {{0, &m.video.CoBlue}, {1, &m.video.CoBlue}, {2, &m.video.CoBlue}}},
        {0x1B, 0x00, {{2, &m.video.CoGreen}, {0, &m.video.CoWhite}, {4, &m.video.CoWhite}}},
        {0x40,
         0x01,
         {{5, &m.video.CoBlack},
          {6, &m.video.CoWhite},
          {7, &m.video.CoWhite},
          {8, &m.video.CoBlack}}},
        {0x40, 0x80, {{6, &m.video.CoViolet}, {7, &m.video.CoBlack}}},
        {0x00, 0x81, {{6, &m.video.CoBlack}, {7, &m.video.CoOrange}, {8, &m.video.CoBlack}}},
        {0x00, 0x02, {{8, &m.video.CoViolet}}},
    };
    SetModes(1, 0, 0, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.byte0) << " " << int(c.byte1));
        // Both bytes are written in every case, so nothing of the previous pair remains to affect
        // the colours near the border.
        WriteBus(m, 0x2000, c.byte0);
        WriteBus(m, 0x2001, c.byte1);
        Refresh();
        for (const auto& p : c.pixels)
            EXPECT_EQ(Pixel(p.x, 0), *p.colour) << "x " << p.x;
    }
}

TEST_F(RefreshTest, ModelsColourHiresAndText) {
    // Models 9 and -3 lie outside the range and are expected to give the same colours as models 4
    // and 0. The pointers are followed after InitDisplay has run for the model.
    struct Case {
        int32_t model;
        const uint8_t* isolated_pixel; // $01 at $2000, pixel 0
        const uint8_t* one_hole;       // $1B at $2028, pixel 2
        const uint8_t* text;
    } cases[] = {
        {0, &m.video.CoBlack, &m.video.CoBlack, &m.video.CoWhite},
        {1, &m.video.CoWhite, &m.video.CoBlack, &m.video.CoWhite},
        {2, &m.video.CoGreen, &m.video.CoBlack, &m.video.CoGreen},
        {3, &m.video.CoAmber, &m.video.CoBlack, &m.video.CoAmber},
        {4, &m.video.CoViolet, &m.video.CoGreen, &m.video.CoWhite},
        {5, &m.video.CoViolet, &m.video.CoBlack, &m.video.CoWhite},
        {9, &m.video.CoViolet, &m.video.CoGreen, &m.video.CoWhite},
        {-3, &m.video.CoBlack, &m.video.CoBlack, &m.video.CoWhite},
    };
    // These bytes go straight into RAM unmarked, so it is the mode changes in the loop that bring
    // them to the screen.
    m.memory.ram[0x2000] = 0x01;
    m.memory.ram[0x2028] = 0x1B;
    m.memory.ram[0x0400] = 0xA0; // a normal space, and an inverse one beside it
    m.memory.ram[0x0401] = 0x20;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model);
        m.video.DisplayModel = c.model;
        InitDisplay(m);
        SetModes(1, 0, 0, 1);
        GraphicModeUpdate(m);
        Refresh();
        EXPECT_EQ(Pixel(0, 0), *c.isolated_pixel);
        EXPECT_EQ(Pixel(2, 64), *c.one_hole);
        SetModes(0, 0, 0, 0);
        GraphicModeUpdate(m);
        Refresh();
        // Rests on the pattern ROM. Row 0 of code 0x20 is byte 256, (256 * 73 + 41) & 0xFE = 40,
        // and row 0 of 0xA0 is also 40. Bit 1 of 40 is clear, so the leftmost pixel is dark in a
        // normal code and lit in an inverse one.
        EXPECT_EQ(Pixel(7, 0), *c.text) << "an inverse space is lit in the text colour";
        EXPECT_EQ(Pixel(0, 0), m.video.CoBlack) << "a normal space stays dark";
    }
}

TEST_F(RefreshTest, ZoomScalesTheCopiedRectangle) {
    SetModes(1, 0, 0, 1);
    for (int32_t zoom : {1, 3, 10}) {
        m.video.ZoomScale = zoom;
        WriteBus(m, 0x2000, 0x01);
        // The unscaled area is (0, 0)-(9, 0). Edges are inclusive, so zoom 3 gives 10 * 3 - 1 = 29
        // on the right and 2 at the bottom.
        EXPECT_EQ(Refresh(), (Rect{0, 0, 10 * zoom - 1, zoom - 1})) << "zoom " << zoom;
    }
}

TEST_F(RefreshTest, FlashRedrawsFlashingCodesOfTheShownPageEverySixteenthRefresh) {
    WriteBus(m, 0x0400, 0x60);
    WriteBus(m, 0x0401, 0xC1);
    // Placed in RAM without a mark, so a mark found here later could only come from the flash
    // wrongly covering page 2.
    m.memory.ram[0x0800] = 0x60;
    Refresh();
    ASSERT_TRUE(CellShowsGlyph(0, 0, 0x60));
    // Keeps the glyph as it looks before the first inversion, the reference for every later phase.
    std::vector<uint8_t> normal(8 * 8);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            normal[8 * y + x] = GlyphPixel(0x60, x, y);
    // Earlier refreshes have already advanced the counter; zero makes the first phase a full
    // BlinkMax refreshes long.
    m.video.BlinkDelay = 0;
    for (int phase = 1; phase <= 3; phase++) {
        for (int i = 1; i < BlinkMax; i++)
            ASSERT_EQ(Refresh(), NoCopy) << "refresh " << i;
        EXPECT_EQ(Refresh(), (Rect{0, 0, 6, 7})) << "only the flashing cell";
        EXPECT_EQ(m.RefMem[0x0800], 0) << "page 2 is not marked while page 1 shows";
        // Compares with the glyph bitmap as it is now, so it also proves that the cell was redrawn
        // after the inversion and not before it.
        EXPECT_TRUE(CellShowsGlyph(0, 0, 0x60));
        // Phases 1 and 3 show the glyph inverted; phase 2 must restore it exactly.
        bool inverse = phase % 2 == 1;
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++) {
                uint8_t expected = normal[8 * y + x];
                if (inverse)
                    expected = expected == m.video.CoBlack ? m.video.CoWhite : m.video.CoBlack;
                ASSERT_EQ(GlyphPixel(0x60, x, y), expected) << "phase " << phase;
            }
    }
}

// Each switch redraws the lines it changes; an annunciator changes nothing shown.
TEST_F(RefreshTest, ModeSwitchesRedrawWhatTheyChange) {
    struct Case {
        uint16_t soft_switch;
        Rect copied;
    } cases[] = {
        {0xC050, {0, 0, 279, 191}},   {0xC057, {0, 0, 279, 191}}, {0xC053, {0, 160, 279, 191}},
        {0xC052, {0, 160, 279, 191}}, {0xC051, {0, 0, 279, 191}}, {0xC05A, NoCopy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.soft_switch);
        ReadBus(m, c.soft_switch);
        EXPECT_EQ(Refresh(), c.copied);
    }
}

} // namespace
