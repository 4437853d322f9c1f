// The screen refresh: redraws the marked bytes of the displayed page into bbEcran and copies
// the changed area to the screen view.
#pragma once

#include <cstdint>

struct Machine;

// The drawn area (Xmin..Ymax) and BlinkDelay are in the machine's Video (video/graphic.h).
constexpr int32_t BlinkMax = 16;

// One refresh, on the thread that runs the machine (or while none does).
void VideoUpdate(Machine& m);
// The flash of one refresh without its drawing: counts the refresh, and every BlinkMax changes
// the phase of the flashing glyphs (true then). Where nothing is shown between two whole-screen
// redraws, this alone gives the next redraw the screen of refreshes done one by one.
bool CountFlash(Machine& m);
// Redraws the text or lo-res cell of one text-page address (screen holes are skipped).
void TextUpdate(Machine& m, uint16_t address);
// Redraws the marked bytes of the hi-res page at base ($2000 or $4000); marks = RefMem + base.
void GraphUpdate(Machine& m, const uint8_t* marks, int base);
