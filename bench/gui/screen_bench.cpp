// The screen view's share: a whole screen changed, decoded in the composite model and painted
// at zoom 4, with and without scanlines; the 280-pixel colour model beside it.
#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

#include "../screen_setup.h"
#include "core/video/composite.h"
#include "core/video/screen_refresh.h"
#include "window/view.h"

namespace {

// Arguments: the display model, scanlines on.
void BM_WholeScreenPaintedAtZoom4(benchmark::State& state) {
    auto machine = std::make_unique<Machine>(); // outlives the view
    Machine& m = *machine;
    m.video.DisplayModel = static_cast<int32_t>(state.range(0));
    m.video.Scanlines = state.range(1) != 0;
    m.video.ZoomLev = 3;
    m.video.ZoomScale = 4;
    SetUpScreen(m, true, true);
    ScreenWidget view(m, QRect(0, 0, 4 * ScreenWidth, 4 * ScreenHeight), "screen", nullptr);
    view.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        std::memset(m.RefMem + 0x2000, 1, 0x2000);
        VideoUpdate(m);
        view.repaint();
        QCoreApplication::processEvents(); // the area posted by the refresh
    }
}
BENCHMARK(BM_WholeScreenPaintedAtZoom4)
    ->ArgNames({"model", "scanlines"})
    ->Args({4, 0})
    ->Args({CompositeModel, 0})
    ->Args({CompositeModel, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace
