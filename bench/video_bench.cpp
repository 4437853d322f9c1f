// Cost of one screen refresh: a whole hi-res page, a whole text page, nothing to draw.
#include <benchmark/benchmark.h>

#include <cstring>

#include "machine/bus.h"
#include "platform/alert.h"
#include "platform/places.h"
#include "video/graphic.h"
#include "video/screen_refresh.h"

namespace {

void Quiet(const std::string&, const std::string&, const std::string&) {}

// The video subsystem with blank glyphs (no character file is needed to measure copies) and
// pseudo-random video memory.
void SetUpScreen(uint8_t graphics, uint8_t hires) {
    platform::SetAlertHandler(Quiet);
    platform::SetRomDirectory("/nonexistent");
    InitGraphic();
    platform::SetAlertHandler(nullptr);
    uint32_t seed = 12345;
    for (int a = 0x0400; a < 0x6000; a++) {
        seed = seed * 1103515245 + 12345;
        MEM[a] = static_cast<uint8_t>(seed >> 16);
    }
    Graph_Text = graphics;
    Lo_HiGraph = hires;
    std::memset(RefMem, 0, sizeof RefMem);
}

void BM_RefreshWholeHiresPage(benchmark::State& state) {
    SetUpScreen(1, 1);
    for (auto _ : state) {
        std::memset(RefMem + 0x2000, 1, 0x2000);
        VideoUpdate();
    }
    ClearGraphic();
}
BENCHMARK(BM_RefreshWholeHiresPage)->Unit(benchmark::kMicrosecond);

void BM_RefreshWholeTextPage(benchmark::State& state) {
    SetUpScreen(0, 0);
    for (auto _ : state) {
        std::memset(RefMem + 0x0400, 1, 0x0400);
        VideoUpdate();
    }
    ClearGraphic();
}
BENCHMARK(BM_RefreshWholeTextPage)->Unit(benchmark::kMicrosecond);

void BM_RefreshNothingMarked(benchmark::State& state) {
    SetUpScreen(static_cast<uint8_t>(state.range(0)), static_cast<uint8_t>(state.range(0)));
    for (auto _ : state)
        VideoUpdate();
    ClearGraphic();
}
// 0: text page, 1: hi-res page.
BENCHMARK(BM_RefreshNothingMarked)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
