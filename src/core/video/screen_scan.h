// The screen drawn where the beam is: the scanner draws each byte of the 192 shown lines at the
// cycle the ][+ shows it (65 cycles a line, 40 of them shown, 262 lines a frame), in the mode
// and from the memory of that cycle, into the scan bitmap; at each slice end what it drew is
// published to the screen bitmap, which so shows every line as the beam last scanned it.
// Writes to the shown pages and the display switches first bring the beam up to their cycle.
#pragma once

#include <cstdint>

#include "core/video/video_scanner.h"

struct Machine;

// How a byte of a line is drawn (Video::drawn): text (with the colour burst in mixed mode) or
// lo-res from a text page, hi-res from a hi-res page; 0 is none.
enum ScanLayout : uint8_t {
    Text1 = 1,
    Text2,
    MixedText1,
    MixedText2,
    Lores1,
    Lores2,
    Hires1,
    Hires2
};

ScannerMode CurrentScannerMode(const Machine& m);

// Draws everything the beam shows from where it is to the cycle count `cycles`.
void ScanTo(Machine& m, int64_t cycles);
void ScanToNow(Machine& m);
// Copies what the beam drew since the last time to the screen bitmap.
void PublishScan(Machine& m);
// A write to a watched page (one shown in the current mode) is about to land: the beam is
// brought up to it first.
[[gnu::noinline]] void ScanBeforeWrite(Machine& m);
// Something shown may have changed outside the beam's sight (a mode, marks, the colours): the
// scanner stops taking the screen as settled.
void UnsettleScan(Machine& m);
// After a mode switch: which pages the beam watches.
void WatchShownPages(Machine& m);
// Every byte is drawn again as the beam next passes it.
void ForgetDrawn(Machine& m);
// A display switch changed the mode from `before`, at the current cycle.
void NoteModeChange(Machine& m, ScannerMode before);
// The last frame's worth of cycles scanned again from the memory of now, each in the mode it
// had, and published: a held machine's frame.
void ScanWholeFrame(Machine& m);
