#include "core/video/graphic.h"

#include <cstring>

#include "core/machine/bus.h"
#include "core/machine/emulation.h"
#include "core/machine/machine.h"
#include "core/video/character_generator.h"
#include "core/video/display_tables.h"

namespace {

void MarkDisplayedPages(Machine& m) {
    bool page2 = m.video.PageSwitch.load(std::memory_order_relaxed);
    std::memset(m.RefMem + (page2 ? 0x0800 : 0x0400), 1, 0x400);
    std::memset(m.RefMem + (page2 ? 0x4000 : 0x2000), 1, 0x2000);
}
} // namespace

platform::RomFile InitGraphic(Machine& m) {
    m.video.Graph_Text = 0;
    m.video.All_4Lines = 0;
    m.video.PageSwitch = 0;
    m.video.Lo_HiGraph = 0;
    InitColorIndices(m);
    m.video.bbEcran =
        std::make_unique<platform::Bitmap>(platform::Rect{0, 0, ScreenWidth, ScreenHeight});
    m.video.bbEcran->FillRect(m.video.bbEcran->Bounds(), m.video.CoBlack);
    m.video.bbChar = std::make_unique<platform::Bitmap>(
        platform::Rect{0, 0, GlyphBitmapWidth - 1, GlyphRows - 1});
    platform::RomFile characters = LoadCharacterRom(m);
    InitDisplay(m);
    return characters;
}

void InitDisplay(Machine& m) {
    if (!m.video.bbEcran || !m.video.bbChar) return;
    m.video.bbEcran->Lock();
    RecolourGlyphs(m, FillColorLookup(m, m.video.DisplayModel.load(std::memory_order_relaxed)));
    m.video.bbEcran->Unlock();
}

void ClearGraphic(Machine& m) {
    m.video.bbEcran.reset();
    m.video.bbChar.reset();
}

void GraphicModeUpdate(Machine& m) {
    if (OnMachineThread(m))
        MarkDisplayedPages(m);
    else // the marks belong to the emulation thread: the refresh sets them
        m.video.wholePagesRequested.store(true);
}

void MarkRequestedPages(Machine& m) {
    if (m.video.wholePagesRequested.exchange(false)) MarkDisplayedPages(m);
}
