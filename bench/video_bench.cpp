// Cost of one screen refresh: a whole hi-res page, a whole text page, nothing to draw.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "core/machine/bus.h"
#include "core/machine/machine.h"
#include "core/platform/alert.h"
#include "core/platform/places.h"
#include "core/video/graphic.h"
#include "core/video/screen_refresh.h"

namespace {

void Quiet(const std::string&, const std::string&, const std::string&) {}

// The video subsystem with blank glyphs (no character file is needed to measure copies) and
// pseudo-random video memory.
void SetUpScreen(Machine& m, bool graphics, bool hires) {
    platform::SetAlertHandler(Quiet);
    platform::SetRomDirectory("/nonexistent");
    InitGraphic(m);
    platform::SetAlertHandler(nullptr);
    uint32_t seed = 12345;
    for (int a = 0x0400; a < 0x6000; a++) {
        seed = seed * 1103515245 + 12345;
        m.MEM[a] = static_cast<uint8_t>(seed >> 16);
    }
    m.video.Graph_Text = graphics;
    m.video.Lo_HiGraph = hires;
    std::memset(m.RefMem, 0, sizeof m.RefMem);
}

// Argument 0: the text page in text mode; 1: the hi-res page in hi-res mode.
void BM_RefreshWholePage(benchmark::State& state) {
    const bool hires = state.range(0);
    auto machine = std::make_unique<Machine>();
    Machine& m = *machine;
    SetUpScreen(m, hires, hires);
    const int base = hires ? 0x2000 : 0x0400, size = hires ? 0x2000 : 0x0400;
    for (auto _ : state) {
        std::memset(m.RefMem + base, 1, size);
        VideoUpdate(m);
    }
}
BENCHMARK(BM_RefreshWholePage)->ArgName("hires")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RefreshNothingMarked(benchmark::State& state) {
    const bool hires = state.range(0);
    auto machine = std::make_unique<Machine>();
    Machine& m = *machine;
    SetUpScreen(m, hires, hires);
    for (auto _ : state)
        VideoUpdate(m);
}
BENCHMARK(BM_RefreshNothingMarked)->ArgName("hires")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
