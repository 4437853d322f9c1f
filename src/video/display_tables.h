// What the screen refresh draws from: colour indices, the lo-res palette, the hi-res colour
// lookup of the display models, the text-page maps and the zoom factors.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/bitmap.h"

// Screen colour indices, filled by InitColorIndices; seven distinct values.
extern uint8_t CoWhite, CoBlack, CoGreen, CoBlue, CoAmber, CoOrange, CoViolet;

// The 16 lo-res colours, and their screen colour indices (filled by InitColorIndices).
extern const platform::rgb_color Palette[16];
extern uint8_t PaletteIndex[16];

// Hi-res lookup index: bits 0-4 pixels x-2 .. x+2 lit, bit 5 x odd, bit 6 the palette bit of
// the byte holding x. CoLookupColor gives the colour class (0 black, 1 blue, 2 orange,
// 3 green, 4 violet, 5 white); CoLookup the colour index written, for the display model.
extern const uint8_t CoLookupColor[128];
extern uint8_t CoLookup[128];

// Text column and row of each offset of a 1 KiB text page; 255 for the screen holes.
constexpr uint16_t OffScreen = 255;
extern uint16_t XText[1024];
extern uint16_t YText[1024];

extern const int32_t ZoomTab[9];
extern std::atomic<int32_t> ZoomLev;   // index into ZoomTab
extern std::atomic<int32_t> ZoomScale; // ZoomTab[ZoomLev]

void InitColorIndices();
void InitTextMaps();
// Fills CoLookup for the display model and gives the text foreground of the model.
uint8_t FillColorLookup(int32_t model);
