// Redrawing one text-page cell: a glyph, or two lo-res blocks.
#include <algorithm>

#include "machine/bus.h"
#include "video/display_tables.h"
#include "video/graphic.h"
#include "video/screen_refresh.h"

void TextUpdate(uint16_t address) {
    uint8_t code = MEM[address];
    int row = YText[address & 1023], column = XText[address & 1023];
    if (column == OffScreen) return; // a screen hole
    int x = 7 * column, y = 8 * row;
    Xmin = std::min(Xmin, x);
    Xmax = std::max(Xmax, x + 6);
    Ymin = std::min(Ymin, y);
    Ymax = std::max(Ymax, y + 7);
    bool glyph = !Graph_Text.load(std::memory_order_relaxed) ||
                 Lo_HiGraph.load(std::memory_order_relaxed) ||
                 (All_4Lines.load(std::memory_order_relaxed) && row >= 20);
    if (glyph) {
        bbEcran->CopyRect(*bbChar, {8 * code, 0, 8 * code + 6, 7}, x, y);
    } else { // the low nibble is the upper block
        bbEcran->FillRect({x, y, x + 6, y + 3}, PaletteIndex[code & 15]);
        bbEcran->FillRect({x, y + 4, x + 6, y + 7}, PaletteIndex[code >> 4]);
    }
}
