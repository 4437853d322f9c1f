// The display soft switches $C050-$C05F: graphics or text, mixed or full screen, page 1 or 2,
// lo-res or hi-res. Reads and writes switch alike.
#include "core/machine/bus.h"
#include "core/machine/machine.h"
#include "core/machine/switches.h"
#include "core/video/graphic.h"
#include "core/video/screen_scan.h"

// The byte on the bus was fetched in the first half of the cycle, before the switch.
uint8_t IORdGraphic(Machine& m, uint8_t low) {
    uint8_t fetched = FloatingBus(m);
    IOGraphic(m, low);
    return fetched;
}
void IOWrGraphic(Machine& m, uint8_t low, uint8_t) {
    IOGraphic(m, low);
}

// The beam has shown everything before the switch in the old mode.
void IOGraphic(Machine& m, uint8_t low) {
    ScanToNow(m);
    ScannerMode before = CurrentScannerMode(m);
    switch (low & 0x0F) {
    case 0x0: m.video.Graph_Text = 1; break;
    case 0x1: m.video.Graph_Text = 0; break;
    case 0x2: m.video.All_4Lines = 0; break;
    case 0x3: m.video.All_4Lines = 1; break;
    case 0x4: m.video.PageSwitch = 0; break;
    case 0x5: m.video.PageSwitch = 1; break;
    case 0x6: m.video.Lo_HiGraph = 0; break;
    case 0x7: m.video.Lo_HiGraph = 1; break;
    default: return; // annunciators are not modelled
    }
    if (CurrentScannerMode(m) == before) return;
    NoteModeChange(m, before);
    UnsettleScan(m);
    WatchShownPages(m);
}
