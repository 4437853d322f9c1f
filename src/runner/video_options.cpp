// Options and actions of the screen: display model, screenshots, and the refresh every 20 ms
// of emulated time.
#include <cstdio>
#include <string>
#include <vector>

#include "core/machine/machine.h"
#include "core/platform/png_file.h"
#include "core/video/composite.h"
#include "core/video/graphic.h"
#include "core/video/screen_refresh.h"
#include "core/video/screen_scan.h"
#include "core/video/screen_view.h"
#include "runner/arguments.h"
#include "runner/machine_driver.h"
#include "runner/options.h"

namespace {

// No window here: the refresh's copies only leave their rectangle.
DirtyRectRecorder screenView;

// The last frame's worth of cycles, each in the mode it was scanned in, from the memory of now:
// what a run that has just written the screen shows.
int Screenshot(Machine& m, const std::string& path) {
    GraphicModeUpdate(m);
    VideoUpdate(m);
    ScanWholeFrame(m);
    const CompositeScreen* composite = ShownComposite(m);
    std::string error =
        composite ? platform::WritePng(&composite->pixels[0][0], SignalWidth, ScreenHeight, path)
                  : platform::WritePng(*m.video.screenBitmap,
                                       {0, 0, ScreenWidth - 1, ScreenHeight - 1}, path);
    if (error.empty()) return 0;
    std::fprintf(stderr, "tarvelin-run: --screenshot: cannot write '%s': %s\n", path.c_str(),
                 error.c_str());
    return 1;
}

} // namespace

void AddVideoOptions(Machine& m, MachineDriver& driver, std::vector<OptionSpec>& options) {
    SetScreenView(m, &screenView);
    // Only a screenshot shows the screen, and it draws its frame whole: the beam draws nothing
    // meanwhile, and the periodic refresh only needs to keep the flash going, unless the
    // processor is held for a refresh done in full.
    m.video.scanOnlyWhenAsked = true;
    WatchShownPages(m);
    driver.AddPeriodicStep([&m, &driver] {
        if (driver.HeldForPeriodicSteps())
            VideoUpdate(m);
        else
            CountFlash(m);
    });
    options.push_back({"--display-model", "N", Stage::AfterBoot,
                       [&m](const std::string& v) {
                           auto model =
                               static_cast<int32_t>(ParseInteger("--display-model", v, 0, 6));
                           return Effect([&m, model] { m.video.DisplayModel = model; });
                       },
                       "screen colours: 0 hi-res off (text and lo-res only), 1 white, 2 green, 3 "
                       "amber monochrome, "
                       "4 Color (default), 5 Color modified, 6 Composite"});
    options.push_back({"--monitor", "NAME", Stage::AfterBoot,
                       [&m](const std::string& v) {
                           int32_t phosphor = PhosphorNamed(v);
                           if (phosphor < 0)
                               throw UsageError{"--monitor: not colour, white, green or amber: '" +
                                                v + "'"};
                           return Effect([&m, phosphor] { m.video.Phosphor = phosphor; });
                       },
                       "the composite model's monitor: colour (default), white, green or amber"});
    options.push_back(ValueAction(
        "--screenshot", "FILE", [&m](const std::string& path) { return Screenshot(m, path); },
        "redraw the whole screen and save it as a 280 x 192 PNG (560 x 192 in the composite "
        "model)"));
}
