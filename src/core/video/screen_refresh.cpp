/*
 * Runs one refresh under the screen bitmap's lock: it scans up to the present, publishes what was
 * drawn and copies the area published since the last refresh to the view, scaled by the zoom.
 */
#include "core/video/screen_refresh.h"

#include "core/machine/machine.h"
#include "core/video/character_generator.h"
#include "core/video/graphic.h"
#include "core/video/screen_scan.h"
#include "core/video/screen_view.h"

namespace {

constexpr int TextPageSize = 0x400;

void CopyToScreenView(Machine& m) {
    ScreenView* view = CurrentScreenView(m);
    if (!view || m.video.Xmin > m.video.Xmax || m.video.Ymin > m.video.Ymax) return;
    int32_t z = m.video.ZoomScale.load(std::memory_order_relaxed);
    // The edges are inclusive: at zoom 2, columns 10 to 12 fill 20 to 25.
    view->DrawScreen(
        *m.video.screenBitmap, {m.video.Xmin, m.video.Ymin, m.video.Xmax, m.video.Ymax},
        {z * m.video.Xmin, z * m.video.Ymin, z * m.video.Xmax + z - 1, z * m.video.Ymax + z - 1});
}

void Refresh(Machine& m, bool flash, bool held) {
    if (!m.video.screenBitmap || !m.video.glyphBitmap) return;
    m.video.screenBitmap->Lock();
    MarkRequestedPages(m);
    if (flash) CountFlash(m);
    // Without this a settled screen would make ScanTo return before drawing.
    UnsettleScan(m);
    int64_t now = CurrentCycles(m);
    if (held || now == m.video.refreshedCycles)
        ScanWholeFrame(m);
    else
        ScanTo(m, now);
    PublishScan(m);
    m.video.refreshedCycles = now;
    m.video.scansShown = m.video.scansPublished;
    platform::Rect area = m.video.publishedArea;
    m.video.publishedArea = {0, 0, -1, -1};
    // An empty area becomes 279 to 0, which CopyToScreenView rejects.
    m.video.Xmin = area.IsValid() ? area.left : ScreenWidth - 1;
    m.video.Xmax = area.IsValid() ? area.right : 0;
    m.video.Ymin = area.IsValid() ? area.top : ScreenHeight - 1;
    m.video.Ymax = area.IsValid() ? area.bottom : 0;
    CopyToScreenView(m);
    m.video.screenBitmap->Unlock();
}

} // namespace

bool CountFlash(Machine& m) {
    if (++m.video.BlinkDelay != BlinkMax) return false;
    m.video.BlinkDelay = 0;
    InvertFlashingGlyphs(m);
    // The glyphs changed but the codes in memory did not, so the cells must be marked by hand.
    // Codes 0x40 to 0x7F match: 0x41 is marked, 0xC1 is not.
    int text = m.video.PageSwitch.load(std::memory_order_relaxed) ? 0x0800 : 0x0400;
    for (int i = 0; i < TextPageSize; i++)
        if ((m.memory.ram[text + i] & 0xC0) == 0x40) m.RefMem[text + i] |= 1;
    UnsettleScan(m);
    return true;
}

void VideoUpdate(Machine& m) {
    Refresh(m, true, false);
}

void HeldVideoUpdate(Machine& m) {
    Refresh(m, true, true);
}

void ShowFinishedFrames(Machine& m) {
    Refresh(m, false, false);
}
