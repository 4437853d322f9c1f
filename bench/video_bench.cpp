// Cost of one screen refresh: a whole hi-res page, a whole text page, nothing to draw; the
// same decoded in the composite model.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "core/machine/bus.h"
#include "core/machine/machine.h"
#include "core/video/composite.h"
#include "core/video/graphic.h"
#include "core/video/screen_refresh.h"
#include "screen_setup.h"

namespace {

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

// A whole page changed and every line decoded: argument 0 the text page in mixed lo-res and
// text (burst on every line), 1 the hi-res page.
void BM_CompositeWholePage(benchmark::State& state) {
    const bool hires = state.range(0);
    auto machine = std::make_unique<Machine>();
    Machine& m = *machine;
    m.video.DisplayModel = CompositeModel;
    SetUpScreen(m, true, hires);
    m.video.All_4Lines = !hires;
    const int base = hires ? 0x2000 : 0x0400, size = hires ? 0x2000 : 0x0400;
    for (auto _ : state) {
        std::memset(m.RefMem + base, 1, size);
        VideoUpdate(m);
    }
}
BENCHMARK(BM_CompositeWholePage)->ArgName("hires")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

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
