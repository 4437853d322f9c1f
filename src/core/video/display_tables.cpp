/*
 * Turns fixed colours into bitmap colour indices and fills the 128-entry table that hi-res pixels
 * are looked up in. InitColorIndices has to run first, since FillColorLookup builds its entries
 * from the indices stored there.
 */
#include "core/video/display_tables.h"

#include "core/machine/machine.h"

const platform::rgb_color Palette[16] = {
    {0, 0, 0, 0},     {135, 0, 50, 0},    {53, 65, 151, 0},  {210, 120, 210, 0},
    {25, 75, 45, 0},  {125, 125, 125, 0}, {65, 156, 184, 0}, {146, 202, 234, 0},
    {79, 31, 15, 0},  {253, 56, 0, 0},    {98, 98, 98, 0},   {250, 163, 172, 0},
    {67, 160, 70, 0}, {188, 193, 78, 0},  {65, 191, 194, 0}, {255, 255, 255, 0},
};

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

const int32_t ZoomTab[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};

void InitColorIndices(Machine& m) {
    platform::ColorMap& screen = m.video.colors;
    auto index = [&](uint8_t r, uint8_t g, uint8_t b) {
        return screen.IndexForColor({r, g, b, 255});
    };
    m.video.CoWhite = index(255, 255, 255);
    m.video.CoBlack = index(0, 0, 0);
    m.video.CoGreen = index(0, 255, 0);
    m.video.CoBlue = index(0, 0, 255);
    m.video.CoAmber = index(255, 180, 10);
    m.video.CoOrange = index(255, 120, 0);
    m.video.CoViolet = index(230, 0, 255);
    // Lo-res drawing indexes this table with a nibble of screen memory, 0 to 15.
    for (int i = 0; i < 16; i++)
        m.video.PaletteIndex[i] = screen.IndexForColor(Palette[i]);
}

uint8_t FillColorLookup(Machine& m, int32_t model) {
    if (model > 3) {
        // Ordered by the class numbers in CoLookupColor. Entry 4, a lone lit pixel at an even x
        // with the palette bit clear, has class 4 and gives violet; entry 36, the same at an odd
        // x, has class 3 and gives green.
        const uint8_t classes[6] = {m.video.CoBlack, m.video.CoBlue,   m.video.CoOrange,
                                    m.video.CoGreen, m.video.CoViolet, m.video.CoWhite};
        for (int i = 0; i < 128; i++)
            m.video.CoLookup[i] = classes[CoLookupColor[i]];
        // A single unlit pixel inside a run of lit ones stays black.
        if (model == 5)
            for (int i : {27, 59, 91, 123})
                m.video.CoLookup[i] = m.video.CoBlack;
    } else {
        uint8_t on = model == 1   ? m.video.CoWhite
                     : model == 2 ? m.video.CoGreen
                     : model == 3 ? m.video.CoAmber
                                  : m.video.CoBlack;
        // Bit 2 is the pixel itself, so neighbours, parity and the palette bit have no effect
        // here.
        for (int i = 0; i < 128; i++)
            m.video.CoLookup[i] = (i & 4) ? on : m.video.CoBlack;
    }
    // Model 0 gets white although its lookup is all black, so only hi-res goes blank.
    return model == 2 ? m.video.CoGreen : model == 3 ? m.video.CoAmber : m.video.CoWhite;
}
