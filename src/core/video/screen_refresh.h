// The screen refresh: brings the beam up to the present and copies what its scan changed to
// the screen view.
#pragma once

#include <cstdint>

struct Machine;

// The copied area (Xmin..Ymax) and BlinkDelay are in the machine's Video (video/graphic.h).
constexpr int32_t BlinkMax = 16;

// One refresh with its flash, on the thread that runs the machine (or while none does). A
// machine that has not run since the last refresh is held: its whole frame is drawn at once.
void VideoUpdate(Machine& m);
// The same for a machine known to be held.
void HeldVideoUpdate(Machine& m);
// The same without counting the flash (a refresh for a changed scan between two periods).
void ShowFinishedFrames(Machine& m);
// The flash of one refresh without its drawing: counts the refresh, and every BlinkMax changes
// the phase of the flashing glyphs and marks the flashing codes of the shown text page for
// the beam (true then).
bool CountFlash(Machine& m);
