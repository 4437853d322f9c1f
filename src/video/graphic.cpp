/*
 * Holds the display mode flags and the two bitmaps the refresh draws with, and builds or frees
 * them. InitGraphic runs its steps in a fixed order: the colour indices come before the screen is
 * cleared with CoBlack, and both bitmaps before InitDisplay, which returns at once without them. A
 * mode change draws nothing here; it only marks bytes in RefMem for the next refresh.
 */
#include "video/graphic.h"

#include <cstring>

#include "machine/bus.h"
#include "machine/processor_thread.h"
#include "platform/threads.h"
#include "video/character_generator.h"
#include "video/display_tables.h"

std::atomic<uint8_t> Graph_Text{0};
std::atomic<uint8_t> All_4Lines{0};
std::atomic<uint8_t> PageSwitch{0};
std::atomic<uint8_t> Lo_HiGraph{0};
std::atomic<int32_t> DisplayModel{4};

std::unique_ptr<platform::Bitmap> bbEcran;
std::unique_ptr<platform::Bitmap> bbChar;

namespace {
// Taken by an exchange in MarkRequestedPages, so several requests before one refresh cost a single
// marking.
std::atomic<bool> wholePagesRequested{false};

void MarkDisplayedPages() {
    bool page2 = PageSwitch.load(std::memory_order_relaxed);
    std::memset(RefMem + (page2 ? 0x0800 : 0x0400), 1, 0x400);
    std::memset(RefMem + (page2 ? 0x4000 : 0x2000), 1, 0x2000);
}
} // namespace

platform::RomFile InitGraphic() {
    Graph_Text = 0;
    All_4Lines = 0;
    PageSwitch = 0;
    Lo_HiGraph = 0;
    InitColorIndices();
    bbEcran = std::make_unique<platform::Bitmap>(platform::Rect{0, 0, ScreenWidth, ScreenHeight});
    bbEcran->FillRect(bbEcran->Bounds(), CoBlack);
    InitTextMaps();
    bbChar = std::make_unique<platform::Bitmap>(
        platform::Rect{0, 0, GlyphBitmapWidth - 1, GlyphRows - 1});
    platform::RomFile characters = LoadCharacterRom();
    // Comes after the character set is loaded, since it recolours the glyphs.
    InitDisplay();
    return characters;
}

void InitDisplay() {
    if (!bbEcran || !bbChar) return;
    bbEcran->Lock();
    RecolourGlyphs(FillColorLookup(DisplayModel.load(std::memory_order_relaxed)));
    bbEcran->Unlock();
}

void ClearGraphic() {
    bbEcran.reset();
    bbChar.reset();
}

void GraphicModeUpdate() {
    platform::thread_id processor = ThreadCPU.load();
    // With no processor thread, or on that thread itself, nothing else is writing marks.
    if (processor == 0 || processor == platform::current_thread())
        MarkDisplayedPages();
    else // the marks belong to the running processor thread: the refresh sets them
        wholePagesRequested.store(true);
}

void MarkRequestedPages() {
    if (wholePagesRequested.exchange(false)) MarkDisplayedPages();
}
