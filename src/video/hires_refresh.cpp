// Redrawing the marked bytes of a hi-res page, in spans of neighbouring bytes on a scan line.
#include <algorithm>

#include "machine/bus.h"
#include "video/display_tables.h"
#include "video/graphic.h"
#include "video/page_marks.h"
#include "video/screen_refresh.h"

namespace {

constexpr int HiresPageSize = 0x2000;

// Columns first..last of one scan line; bytes points at the byte of column first.
struct Span {
    int first, last, line;
    const uint8_t* bytes;
};

// Redraws the span's pixels and two more on each side, whose colours depend on its bytes.
void DrawSpan(const Span& span) {
    const int first = span.first, last = span.last;
    Xmin = std::min(Xmin, 7 * first - 2);
    Xmax = std::max(Xmax, 7 * last + 9);
    Ymin = std::min(Ymin, span.line);
    Ymax = std::max(Ymax, span.line);
    uint8_t* row = bbEcran->Row(span.line);
    // Bytes left of column 0 and right of column 39 count as unlit.
    auto byte_at = [&](int column) -> uint32_t {
        return column < 0 || column > 39 ? 0u : span.bytes[column - first];
    };
    // Pixels from..to of column's byte, each from the five pixels around it.
    auto draw = [&](int column, int from, int to) {
        uint32_t pixels = (byte_at(column - 1) & 0x7F) | (byte_at(column) & 0x7F) << 7 |
                          (byte_at(column + 1) & 0x7F) << 14;
        uint32_t palette = (byte_at(column) & 0x80) >> 1;
        for (int bit = from; bit <= to; bit++) {
            int x = 7 * column + bit;
            row[x] = CoLookup[((pixels >> (5 + bit)) & 0x1F) | (x & 1) << 5 | palette];
        }
    };
    if (first > 0) draw(first - 1, 5, 6);
    for (int column = first; column <= last; column++)
        draw(column, 0, 6);
    if (last < 39) draw(last + 1, 0, 1);
}

} // namespace

void GraphUpdate(const uint8_t* marks, int base) {
    const bool mixed = All_4Lines.load(std::memory_order_relaxed);
    Span span{};
    bool open = false;
    // The running column follows the offset; past 39 the next marked byte is located anew.
    int column = 0, line = 0;
    for (int i = 0;;) {
        int next = NextMark(marks, i, HiresPageSize);
        if (next == HiresPageSize) break;
        column += next - i;
        i = next;
        bool located = column > 39;
        if (located) {
            int offset = i & 1023;
            if ((i & 127) >= 120 || (mixed && YText[offset] >= 20)) {
                // A screen hole, or lines under the mixed-mode text: skip the 128-byte group.
                int group_end = (i | 127) + 1;
                column += group_end - i;
                i = group_end;
                continue;
            }
            line = 8 * YText[offset] + ((i >> 10) & 7);
            column = XText[offset];
        }
        if (open && !located && column <= span.last + 2) {
            span.last = column; // a gap of one unmarked byte is redrawn with the span
        } else {
            if (open) DrawSpan(span);
            span = {column, column, line, MEM + base + i};
            open = true;
        }
        i++;
        column++;
    }
    if (open) DrawSpan(span);
    Xmin = std::max(Xmin, 0);
    Xmax = std::min(Xmax, ScreenWidth - 1);
}
