#include "core/video/screen_scan.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/machine/devices.h"
#include "core/machine/machine.h"
#include "core/video/composite.h"
#include "core/video/display_tables.h"
#include "core/video/graphic.h"
#include "core/video/page_marks.h"
#include "core/video/video_scanner.h"

namespace {

constexpr int Columns = 40;
constexpr int BlankCycles = ScannerLineCycles - Columns; // 25 at the start of every line
constexpr int64_t ShownCycles = int64_t{ScreenHeight} * ScannerLineCycles;
constexpr int MixedTextLine = 160; // rows 20-23 of mixed mode

using Layout = ScanLayout;

Layout LayoutOf(ScannerMode mode, int line) {
    if (!mode.graphics) return mode.page2 ? Text2 : Text1;
    if (mode.mixed && line >= MixedTextLine) return mode.page2 ? MixedText2 : MixedText1;
    if (mode.hires) return mode.page2 ? Hires2 : Hires1;
    return mode.page2 ? Lores2 : Lores1;
}

bool IsHires(Layout layout) {
    return layout >= Hires1;
}

// The address of column 0 of a shown line.
int LineAddress(int line, Layout layout) {
    bool page2 = layout == Text2 || layout == MixedText2 || layout == Lores2 || layout == Hires2;
    int third = 40 * (line >> 6), group = 128 * ((line >> 3) & 7);
    if (IsHires(layout)) return (page2 ? 0x4000 : 0x2000) + 1024 * (line & 7) + group + third;
    return (page2 ? 0x0800 : 0x0400) + group + third;
}

platform::Rect Join(const platform::Rect& a, const platform::Rect& b) {
    if (!a.IsValid()) return b;
    if (!b.IsValid()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

void Grow(platform::Rect& area, int left, int right, int line) {
    area = Join(area, {left, line, right, line});
}

// One line of text glyphs or lo-res blocks. A text cell's mark is set to 2 on its top line and
// cleared on its bottom one, unless a write (bit 0) came meanwhile: the cell is then drawn whole
// again in the next frame.
bool DrawTextLine(Machine& m, int line, int from, int to, Layout layout, int address) {
    uint8_t* marks = m.RefMem + address;
    const uint8_t* codes = m.memory.ram + address;
    uint8_t* drawn = m.video.drawn[line];
    uint8_t* shown = m.video.shown[line];
    uint8_t* out = m.video.scanBitmap->Row(line);
    const uint8_t* glyphs = m.video.glyphBitmap->Row(line & 7);
    bool top = (line & 7) == 0, bottom = (line & 7) == 7, upper = (line & 7) < 4;
    bool signal = m.video.compositeShown, any = false;
    for (int c = from; c < to; c++) {
        if (!marks[c] && drawn[c] == layout) continue;
        uint8_t code = codes[c];
        if (layout <= MixedText2) {
            const uint8_t* glyph = glyphs + 8 * code;
            std::memcpy(out + 7 * c, glyph, 7);
            shown[c] = 0;
            for (int dot = 0; signal && dot < 7; dot++)
                shown[c] |= (glyph[dot] != m.video.CoBlack) << dot;
        } else { // the low nibble is the upper block
            shown[c] = upper ? code & 15 : code >> 4;
            std::memset(out + 7 * c, m.video.PaletteIndex[shown[c]], 7);
        }
        drawn[c] = layout;
        if (top && marks[c]) marks[c] = 2;
        if (bottom) marks[c] &= 1;
        Grow(m.video.scanArea, 7 * c, 7 * c + 6, line);
        any = true;
    }
    return any;
}

// Writes pixels From..To of one hi-res byte, each looked up from the five pixels around it;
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

// Redraws columns first..last of a hi-res line, and the two pixels on each side whose colours
// depend on them where the neighbour is shown in hi-res too (the area grown takes one pixel
// more on the right).
void DrawHiresSpan(Machine& m, int line, int first, int last, const uint8_t* lineBytes,
                   Layout layout) {
    const uint8_t* drawn = m.video.drawn[line];
    bool left = first > 0 && drawn[first - 1] == layout;
    bool right = last < Columns - 1 && drawn[last + 1] == layout;
    // Bytes beyond the line count as unlit.
    uint32_t bytes[Columns + 2] = {};
    for (int column = std::max(first - 1, 0); column <= std::min(last + 1, Columns - 1); column++)
        bytes[column + 1] = lineBytes[column];
    uint8_t* row = m.video.scanBitmap->Row(line);
    if (left) DrawByte<5, 6>(m, row, bytes, first - 1);
    for (int column = first; column <= last; column++)
        DrawByte<0, 6>(m, row, bytes, column);
    if (right) DrawByte<0, 1>(m, row, bytes, last + 1);
    Grow(m.video.scanArea, std::max(7 * first - (left ? 2 : 0), 0),
         std::min(7 * last + (right ? 9 : 6), ScreenWidth - 1), line);
}

// One hi-res line in spans of bytes to draw; a gap of one byte is drawn with its span.
bool DrawHiresLine(Machine& m, int line, int from, int to, Layout layout, int address) {
    uint8_t* marks = m.RefMem + address;
    uint8_t* drawn = m.video.drawn[line];
    auto due = [&](int c) { return marks[c] || drawn[c] != layout; };
    bool any = false;
    for (int c = from; c < to; c++) {
        if (!due(c)) continue;
        int first = c, last = c;
        for (c++; c < to && c <= last + 2; c++)
            if (due(c)) last = c;
        DrawHiresSpan(m, line, first, last, m.memory.ram + address, layout);
        std::memcpy(m.video.shown[line] + first, m.memory.ram + address + first, last - first + 1);
        std::memset(marks + first, 0, last - first + 1);
        std::memset(drawn + first, layout, last - first + 1);
        c = last;
        any = true;
    }
    return any;
}

// Columns from..to-1 of a shown line; whether anything was drawn.
bool DrawLine(Machine& m, int line, int from, int to, ScannerMode mode) {
    Layout layout = LayoutOf(mode, line);
    int address = LineAddress(line, layout);
    uint8_t& whole = m.video.lineDrawn[line];
    if (whole == layout && NextMark(m.RefMem + address, from, to) == to) return false;
    bool any = IsHires(layout) ? DrawHiresLine(m, line, from, to, layout, address)
                               : DrawTextLine(m, line, from, to, layout, address);
    if (from == 0 && to == Columns)
        whole = layout;
    else if (whole != layout)
        whole = 0;
    m.video.lineChanged[line] |= any;
    return any;
}

bool Ready(const Machine& m) {
    return m.video.scanBitmap && m.video.screenBitmap && m.video.glyphBitmap;
}

} // namespace

void PublishScan(Machine& m) {
    Video& v = m.video;
    if (!Ready(m) || !v.scanArea.IsValid()) return;
    v.screenBitmap->Lock();
    v.screenBitmap->CopyRect(*v.scanBitmap, v.scanArea, v.scanArea.left, v.scanArea.top);
    DecodeChangedLines(m);
    // A decoded dot depends on its neighbours: the changed lines are shown whole.
    if (v.compositeShown) v.scanArea.left = 0, v.scanArea.right = ScreenWidth - 1;
    v.screenBitmap->Unlock();
    v.publishedArea = Join(v.publishedArea, v.scanArea);
    v.scanArea = {0, 0, -1, -1};
    v.scansPublished++;
}

// At each slice end the beam is brought up to the present and what it drew is published: the
// screen shows each line as it was last scanned, at most a slice behind the beam.
const MachineDevice VideoDevice = {"video",
                                   [](Machine& m, int64_t) {
                                       ScanToNow(m);
                                       PublishScan(m);
                                   },
                                   nullptr};

namespace {

// Draws what the beam shows from cycle `at` to `target` in one mode.
void ScanRange(Machine& m, int64_t at, int64_t target, ScannerMode mode) {
    Video& v = m.video;
    while (at < target) {
        int64_t inFrame = (at % ScannerFrameCycles + ScannerFrameCycles) % ScannerFrameCycles;
        int64_t frameStart = at - inFrame;
        if (inFrame >= ShownCycles) { // vertical blanking
            at = std::min(target, frameStart + ScannerFrameCycles);
            continue;
        }
        int line = static_cast<int>(inFrame / ScannerLineCycles);
        int64_t lineStart = frameStart + int64_t{line} * ScannerLineCycles;
        int64_t lineEnd = lineStart + ScannerLineCycles;
        int64_t stop = std::min(target, lineEnd);
        int from = std::max(static_cast<int>(at - lineStart), BlankCycles) - BlankCycles;
        int to = static_cast<int>(stop - lineStart) - BlankCycles;
        if (to > from && DrawLine(m, line, from, to, mode)) v.quietLines = 0;
        at = stop;
        if (at == lineEnd) v.quietLines++;
    }
}

} // namespace

ScannerMode CurrentScannerMode(const Machine& m) {
    return {m.video.Graph_Text.load(std::memory_order_relaxed) != 0,
            m.video.All_4Lines.load(std::memory_order_relaxed) != 0,
            m.video.PageSwitch.load(std::memory_order_relaxed) != 0,
            m.video.Lo_HiGraph.load(std::memory_order_relaxed) != 0};
}

void ScanTo(Machine& m, int64_t target) {
    Video& v = m.video;
    int64_t at = v.scannedCycles;
    v.scannedCycles = target;
    // Time went back (a restored session), nothing shown can change, or nobody looks: no
    // drawing.
    if (!Ready(m) || target <= at || v.quietLines > ScreenHeight || v.scanOnlyWhenAsked) return;
    // Nothing changed since `at`, else the beam would have been brought there: frames before
    // the last whole one would draw nothing the last does not.
    int64_t lastWhole = target - target % ScannerFrameCycles - ScannerFrameCycles;
    ScanRange(m, std::max(at, lastWhole), target, CurrentScannerMode(m));
}

void ScanToNow(Machine& m) {
    ScanTo(m, CurrentCycles(m));
}

void ScanBeforeWrite(Machine& m) {
    ScanToNow(m);
    m.video.quietLines = 0;
}

void UnsettleScan(Machine& m) {
    m.video.quietLines = 0;
}

void WatchShownPages(Machine& m) {
    Video& v = m.video;
    std::memset(v.watched, 0, sizeof v.watched);
    if (!Ready(m) || v.scanOnlyWhenAsked) return;
    bool page2 = v.PageSwitch.load(std::memory_order_relaxed);
    std::memset(v.watched + (page2 ? 0x08 : 0x04), 1, 4);
    if (v.Graph_Text.load(std::memory_order_relaxed) &&
        v.Lo_HiGraph.load(std::memory_order_relaxed))
        std::memset(v.watched + (page2 ? 0x40 : 0x20), 1, 0x20);
}

void ForgetDrawn(Machine& m) {
    std::memset(m.video.drawn, 0, sizeof m.video.drawn);
    std::memset(m.video.lineDrawn, 0, sizeof m.video.lineDrawn);
    UnsettleScan(m);
}

void NoteModeChange(Machine& m, ScannerMode before) {
    Video& v = m.video;
    v.modeChanges[v.modeChangeCount++ % std::size(v.modeChanges)] = {CurrentCycles(m), before};
}

void ScanWholeFrame(Machine& m) {
    if (!Ready(m)) return;
    // The frame's worth of cycles before now again, each in the mode it had, from the memory of
    // now.
    Video& v = m.video;
    int64_t now = CurrentCycles(m), at = now - ScannerFrameCycles;
    uint64_t kept = std::min<uint64_t>(v.modeChangeCount, std::size(v.modeChanges));
    for (uint64_t i = v.modeChangeCount - kept; i < v.modeChangeCount; i++) {
        const Video::ModeChange& change = v.modeChanges[i % std::size(v.modeChanges)];
        if (change.cycle <= at || change.cycle >= now) continue; // changes of now show at once
        ScanRange(m, at, change.cycle, change.before);
        at = change.cycle;
    }
    ScanRange(m, at, now, CurrentScannerMode(m));
    PublishScan(m);
}
