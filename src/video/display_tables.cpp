/*
 * Builds the tables that turn screen memory into positions and colours. InitColorIndices looks up
 * the screen's index for each colour, and FillColorLookup copies those indices into CoLookup, so
 * it must run after it. InitTextMaps is independent of both.
 */
#include "video/display_tables.h"

#include <algorithm>
#include <iterator>

uint8_t CoWhite, CoBlack, CoGreen, CoBlue, CoAmber, CoOrange, CoViolet;

const platform::rgb_color Palette[16] = {
    {0, 0, 0, 0},     {135, 0, 50, 0},    {53, 65, 151, 0},  {210, 120, 210, 0},
    {25, 75, 45, 0},  {125, 125, 125, 0}, {65, 156, 184, 0}, {146, 202, 234, 0},
    {79, 31, 15, 0},  {253, 56, 0, 0},    {98, 98, 98, 0},   {250, 163, 172, 0},
    {67, 160, 70, 0}, {188, 193, 78, 0},  {65, 191, 194, 0}, {255, 255, 255, 0},
};
uint8_t PaletteIndex[16];

// clang-format off
const uint8_t CoLookupColor[128] = {
    0, 0, 0, 0, 4, 4, 5, 5, 0, 0, 3, 3, 5, 5, 5, 5,
    0, 0, 0, 0, 4, 4, 5, 5, 0, 0, 3, 3, 5, 5, 5, 5,
    0, 0, 0, 0, 3, 3, 5, 5, 0, 0, 4, 4, 5, 5, 5, 5,
    0, 0, 0, 0, 3, 3, 5, 5, 0, 0, 4, 4, 5, 5, 5, 5,
    0, 0, 0, 0, 1, 1, 5, 5, 0, 0, 2, 2, 5, 5, 5, 5,
    0, 0, 0, 0, 1, 1, 5, 5, 0, 0, 2, 2, 5, 5, 5, 5,
    0, 0, 0, 0, 2, 2, 5, 5, 0, 0, 1, 1, 5, 5, 5, 5,
    0, 0, 0, 0, 2, 2, 5, 5, 0, 0, 1, 1, 5, 5, 5, 5,
};
// clang-format on
uint8_t CoLookup[128];

uint16_t XText[1024];
uint16_t YText[1024];

// The steps are single up to 8, then jump to 10. The initial level 0 and scale 1 match the first
// entry.
const int32_t ZoomTab[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
std::atomic<int32_t> ZoomLev{0};
std::atomic<int32_t> ZoomScale{1};

void InitColorIndices() {
    platform::ColorMap& screen = platform::ScreenColorMap();
    auto index = [&](uint8_t r, uint8_t g, uint8_t b) {
        return screen.IndexForColor({r, g, b, 255});
    };
    CoWhite = index(255, 255, 255);
    CoBlack = index(0, 0, 0);
    CoGreen = index(0, 255, 0);
    CoBlue = index(0, 0, 255);
    CoAmber = index(255, 180, 10);
    CoOrange = index(255, 120, 0);
    CoViolet = index(230, 0, 255);
    for (int i = 0; i < 16; i++)
        PaletteIndex[i] = screen.IndexForColor(Palette[i]);
}

void InitTextMaps() {
    // The rows cover 24 * 40 = 960 of the 1024 entries; the other 64 keep OffScreen.
    std::fill(std::begin(XText), std::end(XText), OffScreen);
    std::fill(std::begin(YText), std::end(YText), OffScreen);
    for (int row = 0; row < 24; row++) {
        // Rows are interleaved in memory: row 9 starts at 1 * 128 + 1 * 40 = 168.
        int start = (row % 8) * 128 + (row / 8) * 40;
        for (int column = 0; column < 40; column++) {
            XText[start + column] = static_cast<uint16_t>(column);
            YText[start + column] = static_cast<uint16_t>(row);
        }
    }
}

// Models above 3 are in colour, 1 to 3 light a single colour, and lower ones leave the table
// black. The result is green for 2, amber for 3 and white otherwise.
uint8_t FillColorLookup(int32_t model) {
    if (model > 3) {
        // The order must match the numbers 0 to 5 in CoLookupColor. The entries model 5 blackens
        // have bit 2 clear with two set bits on either side: 27 is 0011011 in binary, and the
        // others differ only in the top two bits.
        const uint8_t classes[6] = {CoBlack, CoBlue, CoOrange, CoGreen, CoViolet, CoWhite};
        for (int i = 0; i < 128; i++)
            CoLookup[i] = classes[CoLookupColor[i]];
        // A single unlit pixel inside a run of lit ones stays black.
        if (model == 5)
            for (int i : {27, 59, 91, 123})
                CoLookup[i] = CoBlack;
    } else {
        uint8_t on = model == 1 ? CoWhite : model == 2 ? CoGreen : model == 3 ? CoAmber : CoBlack;
        // Only bit 2, the middle of the seven, decides: index 4 is lit, index 3 is black.
        for (int i = 0; i < 128; i++)
            CoLookup[i] = (i & 4) ? on : CoBlack;
    }
    return model == 2 ? CoGreen : model == 3 ? CoAmber : CoWhite;
}
