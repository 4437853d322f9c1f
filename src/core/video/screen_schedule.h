// When the screen is refreshed: every 20 ms of real time, on the emulation thread, after a slice
// or while the machine is held.
#pragma once

#include <cstdint>

struct Machine;

constexpr int64_t RefreshPeriodUs = 20000;

// One refresh when 20 ms have passed since the last, under the screen view's window lock (when
// a view is set). A window busy at that moment is tried again after the next slice.
void RefreshIfDue(Machine& m);
