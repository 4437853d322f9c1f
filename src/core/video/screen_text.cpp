/*
 * Decodes the 40-column text page straight from RAM, row by row, so screen contents can be
 * searched as strings.
 */
#include "core/video/screen_text.h"

#include "core/machine/bus.h"
#include "core/machine/machine.h"
#include "core/video/graphic.h"

namespace {
char ScreenCodeToAscii(uint8_t code) {
    // Dropping the top two bits merges the inverse, flashing and normal forms: $01 and $C1 both
    // give 'A'.
    int c = code & 0x3F;
    return static_cast<char>(c < 0x20 ? c + 0x40 : c);
}
} // namespace

std::string DisplayedTextLine(Machine& m, int row) {
    int base = m.video.PageSwitch.load(std::memory_order_relaxed) ? 0x0800 : 0x0400;
    // Rows interleave in groups of eight: row 9 of page 1 is $0400 + $80 + $28 = $04A8.
    int address = base + (row % 8) * 0x80 + (row / 8) * 0x28;
    std::string line(40, ' ');
    for (int i = 0; i < 40; i++)
        line[i] = ScreenCodeToAscii(m.memory.ram[address + i]);
    return line;
}

bool DisplayedTextContains(Machine& m, const std::string& text) {
    // Text that wraps onto the next row is not found.
    for (int row = 0; row < 24; row++)
        if (DisplayedTextLine(m, row).find(text) != std::string::npos) return true;
    return false;
}
