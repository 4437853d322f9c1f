// The display soft switches $C050-$C05F: graphics or text, mixed or full screen, page 1 or 2,
// lo-res or hi-res. Reads and writes switch alike.
#include "core/machine/bus.h"
#include "core/machine/machine.h"
#include "core/machine/switches.h"
#include "core/video/graphic.h"

namespace {
void MarkRange(Machine& m, int start, int count) {
    for (int i = 0; i < count; i++)
        m.RefMem[start + i] = 1;
}
} // namespace

// The byte on the bus was fetched in the first half of the cycle, before the switch.
uint8_t IORdGraphic(Machine& m, uint8_t low) {
    uint8_t fetched = FloatingBus(m);
    IOGraphic(m, low);
    return fetched;
}
void IOWrGraphic(Machine& m, uint8_t low, uint8_t) {
    IOGraphic(m, low);
}

void IOGraphic(Machine& m, uint8_t low) {
    switch (low & 0x0F) {
    case 0x0: m.video.Graph_Text = 1; break;
    case 0x1: m.video.Graph_Text = 0; break;
    case 0x2:
        m.video.All_4Lines = 0;
        if (m.video.Graph_Text) { // uncover the hi-res lines of rows 160-191
            int base = m.video.PageSwitch ? 0x4000 : 0x2000;
            for (int k = 0; k < 8; k++)
                for (int line : {0x250, 0x2D0, 0x350, 0x3D0})
                    MarkRange(m, base + k * 0x400 + line, 40);
        }
        return;
    case 0x3:
        m.video.All_4Lines = 1;
        if (m.video.Graph_Text) { // uncover text rows 20-23
            int base = m.video.PageSwitch ? 0x0800 : 0x0400;
            for (int line : {0x250, 0x2D0, 0x350, 0x3D0})
                MarkRange(m, base + line, 40);
        }
        return;
    case 0x4: m.video.PageSwitch = 0; break;
    case 0x5: m.video.PageSwitch = 1; break;
    case 0x6: m.video.Lo_HiGraph = 0; break;
    case 0x7: m.video.Lo_HiGraph = 1; break;
    default: break; // annunciators are not modelled
    }
    GraphicModeUpdate(m);
}
