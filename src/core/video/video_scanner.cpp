#include "core/video/video_scanner.h"

#include "core/machine/bus.h"
#include "core/machine/machine.h"
#include "core/machine/processor_thread.h"
#include "core/video/graphic.h"
#include "core/video/screen_scan.h"

uint16_t ScannerAddress(int line, int cycle, ScannerMode mode) {
    // The horizontal counter rests at $00 for one cycle, then counts $40-$7F (shown from $58);
    // the vertical counter counts $100-$1FF (shown up to $1BF), then $FA-$FF.
    int h = cycle == 0 ? 0 : 0x3F + cycle;
    int v = line < 256 ? 0x100 + line : 0xFA + (line - 256);
    int v3 = (v >> 6) & 1, v4 = (v >> 7) & 1;
    // Address bits 3-6 are the 4-bit sum of 1101, H5 H4 H3 and V4 V3 V4 V3; bits 0-2 are
    // H0-H2 and bits 7-9 V0-V2.
    int sum = (0b1101 + ((h >> 3) & 7) + (v4 << 3 | v3 << 2 | v4 << 1 | v3)) & 0xF;
    int address = (h & 7) | sum << 3 | ((v >> 3) & 7) << 7;
    // Mixed mode shows text on character rows with V4 and V2 set (20-23, and in blanking).
    bool text = !mode.graphics || (mode.mixed && v4 && ((v >> 5) & 1));
    if (!text && mode.hires)
        return static_cast<uint16_t>(address | (v & 7) << 10 | (mode.page2 ? 0x4000 : 0x2000));
    // Text and lo-res: page 1 or 2; on the ][+ bit 12 is set during horizontal blanking.
    address |= mode.page2 ? 0x0800 : 0x0400;
    if (h < 0x58) address |= 0x1000;
    return static_cast<uint16_t>(address);
}

ScannerPosition ScannerAt(int64_t cycles) {
    auto frameCycle = static_cast<int>(cycles % ScannerFrameCycles);
    return {frameCycle / ScannerLineCycles, frameCycle % ScannerLineCycles};
}

uint8_t FloatingBus(Machine& m) {
    ScannerPosition at = ScannerAt(CurrentCycles(m));
    return m.memory.ram[ScannerAddress(at.line, at.cycle, CurrentScannerMode(m))];
}
