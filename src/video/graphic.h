// The video subsystem: mode flags, the screen and glyph bitmaps, start-up and shutdown.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/bitmap.h"
#include "platform/places.h"

extern std::atomic<uint8_t> Graph_Text; // graphics (1) / text (0)
extern std::atomic<uint8_t> All_4Lines; // mixed (1) / full screen (0)
extern std::atomic<uint8_t> PageSwitch; // page 2 (1) / page 1 (0)
extern std::atomic<uint8_t> Lo_HiGraph; // hi-res (1) / lo-res (0)

// 0 "Implosed TV", 1 "White monochrome", 2 "Green monochrome", 3 "Amber monochrome",
// 4 "Color" (default), 5 "Color modified"; above 5 acts as 4, below 0 as 0.
extern std::atomic<int32_t> DisplayModel;

constexpr int ScreenWidth = 280;
constexpr int ScreenHeight = 192;

// The emulated screen, bounds (0, 0)-(280, 192): x 0..279 and y 0..191 are shown. Its lock is
// held by every refresh and by InitDisplay.
extern std::unique_ptr<platform::Bitmap> bbEcran;
// The glyph bitmap, 2048 x 8 (see character_generator.h).
extern std::unique_ptr<platform::Bitmap> bbChar;

// Text mode, page 1; creates the bitmaps and tables, loads "character.rom" and colours
// everything for DisplayModel. Says whether "character.rom" or the built-in set was used.
platform::RomFile InitGraphic();
// Refills the hi-res colours and recolours the glyphs for DisplayModel, under bbEcran's lock.
void InitDisplay();
// Frees the bitmaps.
void ClearGraphic();

// Marks the whole current text page and the whole current hi-res page for the next refresh.
// Called from another thread while the processor thread exists, it leaves the marking to the
// next refresh, which runs with the processor thread suspended.
void GraphicModeUpdate();
// The refresh's part of that: sets the marks asked for from other threads.
void MarkRequestedPages();
