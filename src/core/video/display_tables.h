// What the screen refresh draws from: colour indices, the lo-res palette, the hi-res colour
// lookup of the display models, the text-page maps and the zoom factors.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/platform/bitmap.h"

struct Machine;

// The 16 lo-res colours.
extern const platform::rgb_color Palette[16];

// Hi-res lookup index: bits 0-4 pixels x-2 .. x+2 lit, bit 5 x odd, bit 6 the palette bit of
// the byte holding x. CoLookupColor gives the colour class (0 black, 1 blue, 2 orange,
// 3 green, 4 violet, 5 white); CoLookup the colour index written, for the display model.
extern const uint8_t CoLookupColor[128];

// Text column and row of each offset of a 1 KiB text page; 255 for the screen holes.
constexpr uint16_t OffScreen = 255;
struct TextMaps {
    uint16_t XText[1024];
    uint16_t YText[1024];
    constexpr TextMaps() : XText(), YText() {
        for (int i = 0; i < 1024; i++) {
            XText[i] = YText[i] = OffScreen;
            int third = (i & 0x7F) / 40, column = (i & 0x7F) % 40;
            if (third < 3) {
                XText[i] = static_cast<uint16_t>(column);
                YText[i] = static_cast<uint16_t>(third * 8 + (i >> 7));
            }
        }
    }
};
constexpr TextMaps TextMap;

extern const int32_t ZoomTab[9];

// The colour indices, CoLookup and the zoom are in the machine's Video (video/graphic.h).

void InitColorIndices(Machine& m);
// Fills CoLookup for the display model and gives the text foreground of the model.
uint8_t FillColorLookup(Machine& m, int32_t model);
