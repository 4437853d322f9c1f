// The video subsystem for the video benchmarks: blank glyphs (no character file is needed to
// measure drawing) and pseudo-random video memory.
#pragma once

#include <cstring>

#include "core/machine/machine.h"
#include "core/platform/alert.h"
#include "core/platform/places.h"
#include "core/video/graphic.h"

inline void SetUpScreen(Machine& m, bool graphics, bool hires) {
    platform::SetAlertHandler([](const std::string&, const std::string&, const std::string&) {});
    platform::SetRomDirectory("/nonexistent");
    InitGraphic(m);
    platform::SetAlertHandler(nullptr);
    uint32_t seed = 12345;
    for (int a = 0x0400; a < 0x6000; a++) {
        seed = seed * 1103515245 + 12345;
        m.memory.ram[a] = static_cast<uint8_t>(seed >> 16);
    }
    m.video.Graph_Text = graphics;
    m.video.Lo_HiGraph = hires;
    std::memset(m.RefMem, 0, sizeof m.RefMem);
}
