// The video scanner: where the display circuit fetches from at each processor cycle, and the
// byte it leaves on the data bus, which is what a read of an address that drives nothing
// returns (the floating bus).
#pragma once

#include <cstdint>

constexpr int ScannerLineCycles = 65;  // 25 of horizontal blanking, then 40 shown
constexpr int ScannerFrameLines = 262; // 192 shown, then 70 of vertical blanking
constexpr int64_t ScannerFrameCycles = int64_t{ScannerLineCycles} * ScannerFrameLines;

struct ScannerMode {
    bool graphics, mixed, page2, hires;
    bool operator==(const ScannerMode&) const = default;
};

// Where the beam is at a cycle count: line 0..261 of the frame and cycle 0..64 of the line (the
// horizontal counter's state is $00 at cycle 0, then $3F + cycle).
struct ScannerPosition {
    int line, cycle;
};
ScannerPosition ScannerAt(int64_t cycles);

// The address fetched on line `line` (0..261, 0..191 shown) at cycle `cycle` of the line
// (0..64, 25..64 shown) in that mode, as the ][+ counters generate it.
uint16_t ScannerAddress(int line, int cycle, ScannerMode mode);

// FloatingBus(m) of machine/bus.h is the byte the scanner fetches at the current cycle count in
// the current video mode.
