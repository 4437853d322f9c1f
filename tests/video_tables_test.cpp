/*
 * Checks the lookup tables behind the display: screen memory offsets to text cells, hi-res bit
 * patterns to colours, colour indices to RGB values, and zoom levels to factors. Fixed tables are
 * compared with hand-picked entries and then, where the rule is simple, with every index. The
 * lookup that depends on the display model is checked after setting DisplayModel and calling
 * InitDisplay, in that order. The last test dirties the mode switches and expects InitGraphic to
 * clear them and set up the bitmaps.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "video_fixture.h"

namespace {

using TablesTest = VideoTest;

// Each 128-byte group holds three rows of 40 that lie eight rows apart, then 8 unused bytes.
// Offset 0x3D0 is 7 * 128 + 80, the third row of group 7, so row 7 + 16 = 23, column 0.
TEST_F(TablesTest, TextMapsPlaceEveryCellOnceAndSkipTheHoles) {
    struct Case {
        int offset, column, row; // column 255: a hole
    } cases[] = {
        {0, 0, 0},       {39, 39, 0},       {40, 0, 8},       {79, 39, 8}, {80, 0, 16},
        {119, 39, 16},   {120, 255, 255},   {127, 255, 255},  {128, 0, 1}, {0x3D0, 0, 23},
        {0x3F7, 39, 23}, {0x3F8, 255, 255}, {1023, 255, 255},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextMap.XText[c.offset], c.column) << "offset " << c.offset;
        EXPECT_EQ(TextMap.YText[c.offset], c.row) << "offset " << c.offset;
    }
    // With 64 holes, 960 offsets remain. All lie within 40 by 24, so 960 distinct pairs mean that
    // no cell is missing or doubled.
    std::set<std::pair<int, int>> cells;
    int holes = 0;
    for (int offset = 0; offset < 1024; offset++) {
        if (TextMap.XText[offset] == OffScreen) {
            EXPECT_EQ(TextMap.YText[offset], OffScreen);
            EXPECT_GE(offset % 128, 120) << "holes are the last 8 bytes of each 128";
            holes++;
            continue;
        }
        EXPECT_LT(TextMap.XText[offset], 40);
        EXPECT_LT(TextMap.YText[offset], 24);
        cells.insert({TextMap.XText[offset], TextMap.YText[offset]});
    }
    EXPECT_EQ(holes, 64);
    EXPECT_EQ(cells.size(), 960u) << "every cell exactly once";
}

// The colour class of a lookup index, from the pixel and its two neighbours.
int ColourClass(int index) {
    // Index 100 is 64 + 32 + 4: palette bit, odd column, lit centre with dark neighbours, hence
    // Orange. Bits 1 and 16 play no part in the class.
    bool left = index & 2, centre = index & 4, right = index & 8, odd = index & 32,
         palette = index & 64;
    // The order matters, because the test compares these numbers directly with the entries of
    // CoLookupColor.
    enum { Black, Blue, Orange, Green, Violet, White };
    if (centre && (left || right)) return White;
    if (centre) return palette ? (odd ? Orange : Blue) : (odd ? Green : Violet);
    // A dark pixel between two lit ones takes their colour. They sit in columns of the other
    // parity, so odd and even are swapped against the line above.
    if (left && right) return palette ? (odd ? Blue : Orange) : (odd ? Violet : Green);
    return Black;
}

TEST_F(TablesTest, ColourClassesFollowNeighboursParityAndPaletteBit) {
    for (int i = 0; i < 128; i++)
        EXPECT_EQ(CoLookupColor[i], ColourClass(i)) << "index " << i;
}

TEST_F(TablesTest, LookupOfEachModel) {
    struct Case {
        int32_t model;
        int index;
        // A pointer, so the index is read after InitDisplay has run for the case and not when the
        // array is built.
        const uint8_t* colour;
    } cases[] = {
        {4, 4, &m.video.CoViolet},  {1, 4, &m.video.CoWhite},    {4, 36, &m.video.CoGreen},
        {4, 68, &m.video.CoBlue},   {4, 100, &m.video.CoOrange}, {4, 10, &m.video.CoGreen},
        {4, 27, &m.video.CoGreen},  {5, 27, &m.video.CoBlack},   {5, 59, &m.video.CoBlack},
        {5, 91, &m.video.CoBlack},  {5, 123, &m.video.CoBlack},  {5, 26, &m.video.CoGreen},
        {5, 10, &m.video.CoGreen},  {4, 6, &m.video.CoWhite},    {4, 0, &m.video.CoBlack},
        {1, 10, &m.video.CoBlack},  {2, 4, &m.video.CoGreen},    {3, 127, &m.video.CoAmber},
        {3, 123, &m.video.CoBlack}, {0, 4, &m.video.CoBlack},    {6, 4, &m.video.CoViolet},
        {-1, 4, &m.video.CoBlack},  {100, 27, &m.video.CoGreen},
    };
    // Models 4 and 5 part at index 27, which is 1 + 2 + 8 + 16, a dark pixel with two lit ones on
    // each side: 4 fills it with colour, 5 leaves it black. Index 26 lacks one outer pixel and is
    // filled in 5 too. Models 6 and 100 give the colours expected of 4 here, and -1 gives black
    // like 0.
    for (const auto& c : cases) {
        m.video.DisplayModel = c.model;
        InitDisplay(m);
        EXPECT_EQ(m.video.CoLookup[c.index], *c.colour)
            << "model " << c.model << " index " << c.index;
    }
}

TEST_F(TablesTest, HiresOffModelBlanksHiresOnlyAndMonochromesLightEveryLitPixel) {
    for (int32_t model : {0, 1, 2, 3}) {
        m.video.DisplayModel = model;
        InitDisplay(m);
        for (int i = 0; i < 128; i++) {
            // Bit 4 is the pixel itself, so neighbours alone must not light anything in a
            // monochrome model.
            bool lit = i & 4;
            if (model == 0 || !lit)
                EXPECT_EQ(m.video.CoLookup[i], m.video.CoBlack) << model << " " << i;
            else
                EXPECT_NE(m.video.CoLookup[i], m.video.CoBlack) << model << " " << i;
        }
    }
    // The model is still 3, the last of the loop, yet the 16 palette entries must keep their own
    // colours. The fourth component is left out of the comparison.
    for (int i = 0; i < 16; i++) {
        platform::rgb_color c = m.video.colors.ColorForIndex(m.video.PaletteIndex[i]);
        EXPECT_EQ(c.red, Palette[i].red);
        EXPECT_EQ(c.green, Palette[i].green);
        EXPECT_EQ(c.blue, Palette[i].blue);
    }
}

TEST_F(TablesTest, ColourIndicesAreDistinctAndHoldTheirColours) {
    struct Case {
        const uint8_t* index;
        platform::rgb_color colour;
    } cases[] = {
        {&m.video.CoWhite, {255, 255, 255, 255}}, {&m.video.CoBlack, {0, 0, 0, 255}},
        {&m.video.CoGreen, {0, 255, 0, 255}},     {&m.video.CoBlue, {0, 0, 255, 255}},
        {&m.video.CoAmber, {255, 180, 10, 255}},  {&m.video.CoOrange, {255, 120, 0, 255}},
        {&m.video.CoViolet, {230, 0, 255, 255}},
    };
    // If two colours shared an index, the set would hold fewer than seven.
    std::set<uint8_t> indices;
    for (const auto& c : cases) {
        indices.insert(*c.index);
        EXPECT_EQ(m.video.colors.ColorForIndex(*c.index), c.colour);
    }
    EXPECT_EQ(indices.size(), 7u);
    EXPECT_EQ(Palette[9], (platform::rgb_color{253, 56, 0, 0}));
    EXPECT_EQ(Palette[15], (platform::rgb_color{255, 255, 255, 0}));
}

TEST_F(TablesTest, ZoomFactors) {
    const int32_t expected[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(ZoomTab[i], expected[i]);
    // ZoomLev is a position in the table, not a factor: level 8 stands for 10.
    EXPECT_EQ(m.video.ZoomScale.load(), ZoomTab[m.video.ZoomLev.load()]);
}

TEST_F(TablesTest, InitGraphicStartsInTextPageOne) {
    // All four switches start at 1, so the zeros below can only come from InitGraphic.
    SetModes(1, 1, 1, 1);
    ASSERT_EQ(InitGraphic(m), platform::RomFile::Used);
    // The OR is 0 only if all four are 0.
    EXPECT_EQ(m.video.Graph_Text.load() | m.video.All_4Lines.load() | m.video.PageSwitch.load() |
                  m.video.Lo_HiGraph.load(),
              0);
    EXPECT_EQ(m.video.screenBitmap->Bounds(), (platform::Rect{0, 0, 280, 192}));
    // The right edge counts as a column of its own: 280 needs at least 281 bytes a row, and 2047
    // below needs 2048.
    EXPECT_GE(m.video.screenBitmap->BytesPerRow(), 281);
    EXPECT_EQ(m.video.glyphBitmap->Bounds(), (platform::Rect{0, 0, 2047, 7}));
    EXPECT_EQ(m.video.glyphBitmap->BytesPerRow(), 2048);
}

} // namespace
