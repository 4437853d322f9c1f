// The video subsystem: mode flags, the screen and glyph bitmaps, start-up and shutdown.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/platform/bitmap.h"
#include "core/platform/places.h"
#include "core/video/video_scanner.h"

struct Machine;
class ScreenView;
struct CompositeScreen;
struct CompositeScreenDeleter {
    void operator()(CompositeScreen* screen) const;
};

constexpr int ScreenWidth = 280;
constexpr int ScreenHeight = 192;

// The video of the machine: its mode switches, the screen and glyph bitmaps and the colours
// the refresh draws them with, and where the refresh shows the screen.
struct Video {
    std::atomic<uint8_t> Graph_Text{0}; // graphics (1) / text (0)
    std::atomic<uint8_t> All_4Lines{0}; // mixed (1) / full screen (0)
    std::atomic<uint8_t> PageSwitch{0}; // page 2 (1) / page 1 (0)
    std::atomic<uint8_t> Lo_HiGraph{0}; // hi-res (1) / lo-res (0)

    // 0 "Hi-res off" (text and lo-res alone), 1 "White monochrome", 2 "Green monochrome", 3 "Amber
    // monochrome", 4 "Color" (default), 5 "Color modified", 6 "Composite" (video/composite.h);
    // above 6 acts as 4, below 0 as 0.
    std::atomic<int32_t> DisplayModel{4};
    // The composite model's monitor (Phosphor of video/composite.h) and whether the window
    // darkens the gaps between lines.
    std::atomic<int32_t> Phosphor{0};
    std::atomic<bool> Scanlines{false};

    // The colours of this machine's bitmaps.
    platform::ColorMap colors;
    // The emulated screen, bounds (0, 0)-(280, 192): x 0..279 and y 0..191 are shown, each line
    // as the beam last scanned it. Its lock is held by every refresh, by the publishing of the
    // scan and by InitDisplay.
    std::unique_ptr<platform::Bitmap> screenBitmap;
    // What the beam draws (video/screen_scan.h), with the same bounds.
    std::unique_ptr<platform::Bitmap> scanBitmap;
    // The glyph bitmap, 2048 x 8 (see character_generator.h).
    std::unique_ptr<platform::Bitmap> glyphBitmap;
    // The composite model's picture, under screenBitmap's lock; shown while compositeShown.
    std::unique_ptr<CompositeScreen, CompositeScreenDeleter> composite;
    bool compositeShown = false;

    // Screen colour indices (seven distinct values), the lo-res colours' indices and the
    // hi-res lookup of the display model (display_tables.h).
    uint8_t CoWhite = 0, CoBlack = 0, CoGreen = 0, CoBlue = 0, CoAmber = 0, CoOrange = 0,
            CoViolet = 0;
    uint8_t PaletteIndex[16] = {};
    uint8_t CoLookup[128] = {};
    std::atomic<int32_t> ZoomLev{0};   // index into ZoomTab
    std::atomic<int32_t> ZoomScale{1}; // ZoomTab[ZoomLev]

    // The area copied by the current refresh, inclusive; empty while a minimum exceeds its
    // maximum.
    int32_t Xmin = 0, Xmax = 0, Ymin = 0, Ymax = 0;
    // The scanner: the beam has drawn every cycle before scannedCycles; the layout each byte of
    // each shown line was last drawn in (0: none) and that of the whole line (0: not one);
    // the pages whose writes it must see first.
    int64_t scannedCycles = 0;
    // Only ScanWholeFrame draws (a program without a window: the runner's screenshots).
    bool scanOnlyWhenAsked = false;
    uint8_t drawn[ScreenHeight][40] = {};
    uint8_t lineDrawn[ScreenHeight] = {};
    // What each byte was drawn from: the glyph's dots of its line (bit 0 leftmost), the
    // lo-res nibble or the hi-res byte; the lines drawn into since the last publishing.
    uint8_t shown[ScreenHeight][40] = {};
    uint8_t lineChanged[ScreenHeight] = {};
    uint8_t watched[256] = {};
    // Lines ended with nothing to draw since the last drawing or change; past a frame's worth,
    // the screen is settled and the beam moves without looking.
    int32_t quietLines = 0;
    // The area drawn since the last publishing, and that published and not yet copied to the
    // view; publishings with a change.
    platform::Rect scanArea{0, 0, -1, -1}, publishedArea{0, 0, -1, -1};
    uint64_t scansPublished = 0, scansShown = 0;
    // The last mode changes: the cycle of each and the mode before it.
    struct ModeChange {
        int64_t cycle;
        ScannerMode before;
    };
    ModeChange modeChanges[64] = {};
    uint64_t modeChangeCount = 0;
    // The cycle count at the last refresh: a refresh at the same count finds the machine held.
    int64_t refreshedCycles = 0;
    // Refreshes since the flashing glyphs last changed phase; they change every BlinkMax.
    int32_t BlinkDelay = 0;
    // Whole pages asked to be redrawn from another thread (GraphicModeUpdate).
    std::atomic<bool> wholePagesRequested{false};
    // The view the refresh copies to; null shows nothing.
    std::atomic<ScreenView*> currentView{nullptr};
    // The video thread: its id (0 when there is none) and its stop request.
    int64_t lastRefreshUs = 0; // real time of the last refresh
};

// Text mode, page 1; creates the bitmaps and tables, loads "character.rom" and colours
// everything for DisplayModel. Says whether "character.rom" or the built-in set was used.
platform::RomFile InitGraphic(Machine& m);
// Refills the hi-res colours and recolours the glyphs for DisplayModel, under screenBitmap's lock.
void InitDisplay(Machine& m);
// Frees the bitmaps.
void ClearGraphic(Machine& m);

// Has the beam draw every byte again as it next passes (the modes or the colours changed
// behind its back). Called from another thread while the emulation thread runs, it leaves
// that to the next refresh, which runs on the emulation thread.
void GraphicModeUpdate(Machine& m);
// The refresh's part of that: does what was asked from other threads.
void MarkRequestedPages(Machine& m);
