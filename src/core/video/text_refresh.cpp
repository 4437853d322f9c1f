// Redrawing one text-page cell: a glyph, or two lo-res blocks.
#include <algorithm>

#include "core/machine/bus.h"
#include "core/machine/machine.h"
#include "core/video/display_tables.h"
#include "core/video/graphic.h"
#include "core/video/screen_refresh.h"

void TextUpdate(Machine& m, uint16_t address) {
    uint8_t code = m.MEM[address];
    // The low ten bits pick the cell, so 0x0400 and 0x0800 share the same table entry.
    int row = TextMap.YText[address & 1023], column = TextMap.XText[address & 1023];
    if (column == OffScreen) return; // a screen hole
    int x = 7 * column, y = 8 * row;
    // The changed area only grows here, with inclusive edges: column 2, row 3 adds x 14-20 and y
    // 24-31.
    m.video.Xmin = std::min(m.video.Xmin, x);
    m.video.Xmax = std::max(m.video.Xmax, x + 6);
    m.video.Ymin = std::min(m.video.Ymin, y);
    m.video.Ymax = std::max(m.video.Ymax, y + 7);
    // Blocks need Graph_Text set, Lo_HiGraph clear and, with All_4Lines set, a row above 20.
    bool glyph = !m.video.Graph_Text.load(std::memory_order_relaxed) ||
                 m.video.Lo_HiGraph.load(std::memory_order_relaxed) ||
                 (m.video.All_4Lines.load(std::memory_order_relaxed) && row >= 20);
    if (glyph) {
        // Glyphs lie side by side in bbChar, 8 pixels apart but 7 wide: code 0x41 starts at x 520.
        m.video.bbEcran->CopyRect(*m.video.bbChar, {8 * code, 0, 8 * code + 6, 7}, x, y);
    } else { // the low nibble is the upper block
        m.video.bbEcran->FillRect({x, y, x + 6, y + 3}, m.video.PaletteIndex[code & 15]);
        m.video.bbEcran->FillRect({x, y + 4, x + 6, y + 7}, m.video.PaletteIndex[code >> 4]);
    }
}
