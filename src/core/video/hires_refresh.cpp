// Redrawing the marked bytes of a hi-res page, in spans of neighbouring bytes on a scan line.
#include <algorithm>

#include "core/machine/bus.h"
#include "core/machine/machine.h"
#include "core/video/display_tables.h"
#include "core/video/graphic.h"
#include "core/video/page_marks.h"
#include "core/video/screen_refresh.h"

namespace {

constexpr int HiresPageSize = 0x2000;

// Columns first..last of one scan line; bytes points at the byte of column first.
struct Span {
    int first, last, line;
    const uint8_t* bytes;
};

// Writes pixels From..To of one byte of a line, each looked up from the five pixels around it;
// bytes holds the line's bytes at column + 1.
template <int From, int To>
void DrawByte(Machine& m, uint8_t* row, const uint32_t* bytes, int column) {
    uint32_t pixels =
        (bytes[column] & 0x7F) | (bytes[column + 1] & 0x7F) << 7 | (bytes[column + 2] & 0x7F) << 14;
    const uint8_t* lookup = m.video.CoLookup + ((bytes[column + 1] & 0x80) >> 1);
    uint32_t parity = (column & 1) << 5;
    uint8_t* out = row + 7 * column;
#pragma GCC unroll 7
    for (int bit = From; bit <= To; bit++)
        out[bit] = lookup[((pixels >> (5 + bit)) & 0x1F) | (parity ^ (bit & 1) << 5)];
}

// Redraws the span's pixels and two more on each side, whose colours depend on its bytes.
void DrawSpan(Machine& m, const Span& span) {
    const int first = span.first, last = span.last;
    m.video.Xmin = std::min(m.video.Xmin, 7 * first - 2);
    m.video.Xmax = std::max(m.video.Xmax, 7 * last + 9);
    m.video.Ymin = std::min(m.video.Ymin, span.line);
    m.video.Ymax = std::max(m.video.Ymax, span.line);
    // Bytes beyond the line count as unlit.
    uint32_t bytes[42] = {};
    for (int column = std::max(first - 1, 0); column <= std::min(last + 1, 39); column++)
        bytes[column + 1] = span.bytes[column - first];
    uint8_t* row = m.video.bbEcran->Row(span.line);
    if (first > 0) DrawByte<5, 6>(m, row, bytes, first - 1);
    for (int column = first; column <= last; column++)
        DrawByte<0, 6>(m, row, bytes, column);
    if (last < 39) DrawByte<0, 1>(m, row, bytes, last + 1);
}

} // namespace

void GraphUpdate(Machine& m, const uint8_t* marks, int base) {
    const bool mixed = m.video.All_4Lines.load(std::memory_order_relaxed);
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
            if ((i & 127) >= 120 || (mixed && TextMap.YText[offset] >= 20)) {
                // A screen hole, or lines under the mixed-mode text: skip the 128-byte group.
                int group_end = (i | 127) + 1;
                column += group_end - i;
                i = group_end;
                continue;
            }
            line = 8 * TextMap.YText[offset] + ((i >> 10) & 7);
            column = TextMap.XText[offset];
        }
        if (open && !located && column <= span.last + 2) {
            span.last = column; // a gap of one unmarked byte is redrawn with the span
        } else {
            if (open) DrawSpan(m, span);
            span = {column, column, line, m.MEM + base + i};
            open = true;
        }
        i++;
        column++;
    }
    if (open) DrawSpan(m, span);
    m.video.Xmin = std::max(m.video.Xmin, 0);
    m.video.Xmax = std::min(m.video.Xmax, ScreenWidth - 1);
}
