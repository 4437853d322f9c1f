// A machine with the video subsystem set up from a hand-made character ROM, for video tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

#include "core/machine/bus.h"
#include "core/platform/places.h"
#include "core/video/character_generator.h"
#include "core/video/display_tables.h"
#include "core/video/graphic.h"
#include "core/video/screen_refresh.h"
#include "core/video/screen_scan.h"
#include "core/video/screen_view.h"
#include "test_support.h"

namespace platform {
inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
}
} // namespace platform

// A character ROM whose glyphs all differ: byte p is (p * 73 + 41) with bit 0 clear.
inline std::vector<uint8_t> PatternCharacterRom() {
    std::vector<uint8_t> rom(CharacterRomSize);
    for (size_t p = 0; p < rom.size(); p++)
        rom[p] = static_cast<uint8_t>((p * 73 + 41) & 0xFE);
    return rom;
}

class VideoTest : public MachineTest {
  protected:
    void SetUp() override {
        ResetMachineForTest(m);
        StartVideo(PatternCharacterRom());
    }
    void TearDown() override { platform::SetRomDirectory(""); }

    // InitGraphic with `rom` as "character.rom", every mark cleared and the view attached.
    void StartVideo(const std::vector<uint8_t>& rom) {
        WriteFileBytes(rom_dir.File("character.rom"), rom);
        platform::SetRomDirectory(rom_dir.path());
        ASSERT_EQ(InitGraphic(m), platform::RomFile::Used);
        std::memset(m.RefMem, 0, sizeof m.RefMem);
        m.video.BlinkDelay = 0;
        SetScreenView(m, &view);
    }

    uint8_t Pixel(int x, int y) { return m.video.screenBitmap->Row(y)[x]; }
    uint8_t GlyphPixel(int code, int x, int y) { return m.video.glyphBitmap->Row(y)[8 * code + x]; }

    // True when the 7 x 8 cell at text column, row shows glyph `code`.
    bool CellShowsGlyph(int column, int row, int code) {
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 7; x++)
                if (Pixel(7 * column + x, 8 * row + y) != GlyphPixel(code, x, y)) return false;
        return true;
    }

    // A refresh, returning the rectangle copied to the view (empty when nothing was).
    platform::Rect Refresh() {
        view.TakeLastCopy();
        VideoUpdate(m);
        return view.TakeLastCopy();
    }

    // The modes set behind the switches' back, then a refresh that draws the screen in them:
    // the next refresh shows only what changes after.
    void SetModes(uint8_t graphics, uint8_t mixed, uint8_t page2, uint8_t hires) {
        m.video.Graph_Text = graphics;
        m.video.All_4Lines = mixed;
        m.video.PageSwitch = page2;
        m.video.Lo_HiGraph = hires;
        WatchShownPages(m);
        Refresh();
    }

    TempDir rom_dir;
    DirtyRectRecorder view;
};

constexpr platform::Rect NoCopy{0, 0, -1, -1};
