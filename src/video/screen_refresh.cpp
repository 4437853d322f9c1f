// One refresh: flash, the displayed page's marked bytes, the copy of the changed area.
#include "video/screen_refresh.h"

#include <cstring>

#include "machine/bus.h"
#include "machine/processor_thread.h"
#include "platform/threads.h"
#include "video/character_generator.h"
#include "video/display_tables.h"
#include "video/graphic.h"
#include "video/page_marks.h"
#include "video/screen_view.h"

// The area changed by the current refresh, inclusive on all four sides; TextUpdate and GraphUpdate
// widen it as they draw.
int32_t Xmin, Xmax, Ymin, Ymax;
int32_t BlinkDelay = 0;

namespace {

constexpr int TextPageSize = 0x400;
constexpr int HiresPageSize = 0x2000;
// Text rows 20-23 within a text page.
constexpr int MixedTextRows[4] = {0x250, 0x2D0, 0x350, 0x3D0};

// Every BlinkMax refreshes the flashing codes $40-$7F of the text page change phase.
void Flash(int text) {
    // The glyphs are inverted inside CountFlash, so the cells marked below are redrawn in the new
    // phase by this same refresh.
    if (!CountFlash()) return;
    for (int i = 0; i < TextPageSize; i++)
        if ((MEM[text + i] & 0xC0) == 0x40) RefMem[text + i] = 1;
}

void RedrawMarkedText(int text) {
    const uint8_t* marks = RefMem + text;
    for (int i = NextMark(marks, 0, TextPageSize); i < TextPageSize;
         i = NextMark(marks, i + 1, TextPageSize))
        TextUpdate(static_cast<uint16_t>(text + i));
}

void CopyToScreenView() {
    ScreenView* view = CurrentScreenView();
    // The area is still inverted, as VideoUpdate set it up, when nothing was drawn.
    if (!view || Xmin > Xmax || Ymin > Ymax) return;
    int32_t z = ZoomScale.load(std::memory_order_relaxed);
    // The target is inclusive too: with z = 2, columns 7..13 go to 14..27.
    view->DrawScreen(*bbEcran, {Xmin, Ymin, Xmax, Ymax},
                     {z * Xmin, z * Ymin, z * Xmax + z - 1, z * Ymax + z - 1});
}

} // namespace

bool CountFlash() {
    if (++BlinkDelay != BlinkMax) return false;
    BlinkDelay = 0;
    InvertFlashingGlyphs();
    return true;
}

void VideoUpdate() {
    if (!bbEcran || !bbChar) return;
    // Locked before the processor thread is suspended: a thread stopped while holding this lock
    // could not release it.
    bbEcran->Lock();
    // Nothing below races with the emulated program.
    platform::thread_id processor = ThreadCPU.load();
    if (processor) platform::suspend_thread(processor);
    MarkRequestedPages();

    bool page2 = PageSwitch.load(std::memory_order_relaxed);
    int text = page2 ? 0x0800 : 0x0400;
    Flash(text);
    Xmin = ScreenWidth - 1;
    Xmax = 0;
    Ymin = ScreenHeight - 1;
    Ymax = 0;
    if (Graph_Text.load(std::memory_order_relaxed) && Lo_HiGraph.load(std::memory_order_relaxed)) {
        int hires = page2 ? 0x4000 : 0x2000;
        GraphUpdate(RefMem + hires, hires);
        std::memset(RefMem + hires, 0, HiresPageSize);
        if (All_4Lines.load(std::memory_order_relaxed)) {
            // Forty bytes from each row start cover the visible columns and leave out the screen
            // holes.
            for (int row : MixedTextRows)
                for (int i = row; i < row + 40; i++)
                    if (RefMem[text + i]) TextUpdate(static_cast<uint16_t>(text + i));
            // Drops the marks of rows 0-19 as well, although they were not drawn; showing those
            // rows later needs the page marked anew, as GraphicModeUpdate does.
            std::memset(RefMem + text, 0, TextPageSize);
        }
    } else {
        RedrawMarkedText(text);
        std::memset(RefMem + text, 0, TextPageSize);
    }
    CopyToScreenView();

    if (processor) platform::resume_thread(processor);
    bbEcran->Unlock();
}
