// The video subsystem: mode flags, the screen and glyph bitmaps, start-up and shutdown.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/platform/bitmap.h"
#include "core/platform/places.h"

struct Machine;
class ScreenView;

constexpr int ScreenWidth = 280;
constexpr int ScreenHeight = 192;

// The video of the machine: its mode switches, the screen and glyph bitmaps and the colours
// the refresh draws them with, and where the refresh shows the screen.
struct Video {
    std::atomic<uint8_t> Graph_Text{0}; // graphics (1) / text (0)
    std::atomic<uint8_t> All_4Lines{0}; // mixed (1) / full screen (0)
    std::atomic<uint8_t> PageSwitch{0}; // page 2 (1) / page 1 (0)
    std::atomic<uint8_t> Lo_HiGraph{0}; // hi-res (1) / lo-res (0)

    // 0 "Implosed TV", 1 "White monochrome", 2 "Green monochrome", 3 "Amber monochrome",
    // 4 "Color" (default), 5 "Color modified"; above 5 acts as 4, below 0 as 0.
    std::atomic<int32_t> DisplayModel{4};

    // The emulated screen, bounds (0, 0)-(280, 192): x 0..279 and y 0..191 are shown. Its lock
    // is held by every refresh and by InitDisplay.
    std::unique_ptr<platform::Bitmap> bbEcran;
    // The glyph bitmap, 2048 x 8 (see character_generator.h).
    std::unique_ptr<platform::Bitmap> bbChar;

    // Screen colour indices (seven distinct values), the lo-res colours' indices and the
    // hi-res lookup of the display model (display_tables.h).
    uint8_t CoWhite = 0, CoBlack = 0, CoGreen = 0, CoBlue = 0, CoAmber = 0, CoOrange = 0,
            CoViolet = 0;
    uint8_t PaletteIndex[16] = {};
    uint8_t CoLookup[128] = {};
    std::atomic<int32_t> ZoomLev{0};   // index into ZoomTab
    std::atomic<int32_t> ZoomScale{1}; // ZoomTab[ZoomLev]

    // The area drawn by the current refresh, inclusive; empty while a minimum exceeds its
    // maximum.
    int32_t Xmin = 0, Xmax = 0, Ymin = 0, Ymax = 0;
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
// Refills the hi-res colours and recolours the glyphs for DisplayModel, under bbEcran's lock.
void InitDisplay(Machine& m);
// Frees the bitmaps.
void ClearGraphic(Machine& m);

// Marks the whole current text page and the whole current hi-res page for the next refresh.
// Called from another thread while the processor thread exists, it leaves the marking to the
// next refresh, which runs with the processor thread suspended.
void GraphicModeUpdate(Machine& m);
// The refresh's part of that: sets the marks asked for from other threads.
void MarkRequestedPages(Machine& m);
