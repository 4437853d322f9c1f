// One refresh: flash, the displayed page's marked bytes, the copy of the changed area.
#include "core/video/screen_refresh.h"

#include <cstring>

#include "core/machine/bus.h"
#include "core/machine/machine.h"
#include "core/video/character_generator.h"
#include "core/video/display_tables.h"
#include "core/video/graphic.h"
#include "core/video/page_marks.h"
#include "core/video/screen_view.h"

namespace {

constexpr int TextPageSize = 0x400;
constexpr int HiresPageSize = 0x2000;
// Text rows 20-23 within a text page.
constexpr int MixedTextRows[4] = {0x250, 0x2D0, 0x350, 0x3D0};

// Every BlinkMax refreshes the flashing codes $40-$7F of the text page change phase.
void Flash(Machine& m, int text) {
    if (!CountFlash(m)) return;
    for (int i = 0; i < TextPageSize; i++)
        if ((m.MEM[text + i] & 0xC0) == 0x40) m.RefMem[text + i] = 1;
}

void RedrawMarkedText(Machine& m, int text) {
    const uint8_t* marks = m.RefMem + text;
    for (int i = NextMark(marks, 0, TextPageSize); i < TextPageSize;
         i = NextMark(marks, i + 1, TextPageSize))
        TextUpdate(m, static_cast<uint16_t>(text + i));
}

void CopyToScreenView(Machine& m) {
    ScreenView* view = CurrentScreenView(m);
    if (!view || m.video.Xmin > m.video.Xmax || m.video.Ymin > m.video.Ymax) return;
    int32_t z = m.video.ZoomScale.load(std::memory_order_relaxed);
    view->DrawScreen(
        *m.video.bbEcran, {m.video.Xmin, m.video.Ymin, m.video.Xmax, m.video.Ymax},
        {z * m.video.Xmin, z * m.video.Ymin, z * m.video.Xmax + z - 1, z * m.video.Ymax + z - 1});
}

} // namespace

bool CountFlash(Machine& m) {
    if (++m.video.BlinkDelay != BlinkMax) return false;
    m.video.BlinkDelay = 0;
    InvertFlashingGlyphs(m);
    return true;
}

void VideoUpdate(Machine& m) {
    if (!m.video.bbEcran || !m.video.bbChar) return;
    m.video.bbEcran->Lock();
    MarkRequestedPages(m);

    bool page2 = m.video.PageSwitch.load(std::memory_order_relaxed);
    int text = page2 ? 0x0800 : 0x0400;
    Flash(m, text);
    m.video.Xmin = ScreenWidth - 1;
    m.video.Xmax = 0;
    m.video.Ymin = ScreenHeight - 1;
    m.video.Ymax = 0;
    if (m.video.Graph_Text.load(std::memory_order_relaxed) &&
        m.video.Lo_HiGraph.load(std::memory_order_relaxed)) {
        int hires = page2 ? 0x4000 : 0x2000;
        GraphUpdate(m, m.RefMem + hires, hires);
        std::memset(m.RefMem + hires, 0, HiresPageSize);
        if (m.video.All_4Lines.load(std::memory_order_relaxed)) {
            for (int row : MixedTextRows)
                for (int i = row; i < row + 40; i++)
                    if (m.RefMem[text + i]) TextUpdate(m, static_cast<uint16_t>(text + i));
            std::memset(m.RefMem + text, 0, TextPageSize);
        }
    } else {
        RedrawMarkedText(m, text);
        std::memset(m.RefMem + text, 0, TextPageSize);
    }
    CopyToScreenView(m);

    m.video.bbEcran->Unlock();
}
