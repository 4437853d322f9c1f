// When the screen is refreshed, on the emulation thread after a slice or while the machine is
// held: every 20 ms of real time (with the flash), and after every slice whose scan changed
// something.
#pragma once

#include <cstdint>

struct Machine;

constexpr int64_t RefreshPeriodUs = 20000;

// One refresh when 20 ms have passed since the last or the scan published a change, under the
// screen view's window lock (when a view is set). A window busy at that moment is tried again
// after the next slice.
void RefreshIfDue(Machine& m);
// The idle work of a held machine: the same, its whole frame drawn from the memory of now.
void RefreshHeld(Machine& m);
