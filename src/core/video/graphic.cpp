/*
 * Creates and frees the video bitmaps, rebuilds the colour tables for a display model and has the
 * whole screen redrawn on request. A request from another thread only sets a flag, which the next
 * refresh collects through MarkRequestedPages.
 */
#include "core/video/graphic.h"

#include <cstring>

#include "core/machine/bus.h"
#include "core/machine/emulation.h"
#include "core/machine/machine.h"
#include "core/video/character_generator.h"
#include "core/video/composite.h"
#include "core/video/display_tables.h"
#include "core/video/screen_scan.h"

platform::RomFile InitGraphic(Machine& m) {
    m.video.Graph_Text = 0;
    m.video.All_4Lines = 0;
    m.video.PageSwitch = 0;
    m.video.Lo_HiGraph = 0;
    // Comes before the bitmaps are cleared, because the clearing uses CoBlack.
    InitColorIndices(m);
    m.video.screenBitmap = std::make_unique<platform::Bitmap>(
        platform::Rect{0, 0, ScreenWidth, ScreenHeight}, m.video.colors);
    m.video.screenBitmap->FillRect(m.video.screenBitmap->Bounds(), m.video.CoBlack);
    m.video.scanBitmap = std::make_unique<platform::Bitmap>(
        platform::Rect{0, 0, ScreenWidth, ScreenHeight}, m.video.colors);
    m.video.scanBitmap->FillRect(m.video.scanBitmap->Bounds(), m.video.CoBlack);
    m.video.glyphBitmap = std::make_unique<platform::Bitmap>(
        platform::Rect{0, 0, GlyphBitmapWidth - 1, GlyphRows - 1}, m.video.colors);
    m.video.composite.reset(new CompositeScreen{});
    platform::RomFile characters = LoadCharacterRom(m);
    InitDisplay(m);
    // The beam starts at the present cycle, so no earlier cycles are scanned.
    m.video.scannedCycles = m.video.refreshedCycles = CurrentCycles(m);
    m.video.scanArea = m.video.publishedArea = {0, 0, -1, -1};
    ForgetDrawn(m);
    WatchShownPages(m);
    return characters;
}

void InitDisplay(Machine& m) {
    if (!m.video.screenBitmap || !m.video.glyphBitmap) return;
    m.video.screenBitmap->Lock();
    // One read of the model serves both the hi-res lookup and the text colour. The new lookup
    // reaches only bytes drawn afterwards, hence the ForgetDrawn that follows in InitGraphic.
    RecolourGlyphs(m, FillColorLookup(m, m.video.DisplayModel.load(std::memory_order_relaxed)));
    InitComposite(m);
    m.video.screenBitmap->Unlock();
}

void ClearGraphic(Machine& m) {
    m.video.screenBitmap.reset();
    m.video.scanBitmap.reset();
    m.video.glyphBitmap.reset();
    m.video.composite.reset();
    m.video.compositeShown = false;
    // With the bitmaps gone this clears the watched pages and sets none.
    WatchShownPages(m);
}

void GraphicModeUpdate(Machine& m) {
    if (OnMachineThread(m)) {
        ForgetDrawn(m);
        WatchShownPages(m);
    } else { // the scanner belongs to the emulation thread: the refresh does it
        m.video.wholePagesRequested.store(true);
    }
}

void MarkRequestedPages(Machine& m) {
    // The flag is cleared before the work, so a request arriving meanwhile is kept for the next
    // refresh.
    if (!m.video.wholePagesRequested.exchange(false)) return;
    ForgetDrawn(m);
    WatchShownPages(m);
}
