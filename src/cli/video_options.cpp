// Options and actions of the screen: display model, screenshots, and the refresh every 20 ms
// of emulated time.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/machine_driver.h"
#include "cli/options.h"
#include "platform/png_file.h"
#include "video/graphic.h"
#include "video/screen_refresh.h"
#include "video/screen_view.h"

namespace {

// No window here: the refresh's copies only leave their rectangle.
DirtyRectRecorder screenView;

int Screenshot(const std::string& path) {
    GraphicModeUpdate();
    VideoUpdate();
    std::string error =
        platform::WritePng(*m.video.bbEcran, {0, 0, ScreenWidth - 1, ScreenHeight - 1}, path);
    if (error.empty()) return 0;
    std::fprintf(stderr, "tarvelin-run: --screenshot: cannot write '%s': %s\n", path.c_str(),
                 error.c_str());
    return 1;
}

} // namespace

void AddVideoOptions(std::vector<OptionSpec>& options) {
    SetScreenView(&screenView);
    // Only a screenshot shows the screen, and it redraws it whole: the periodic refresh only
    // needs to keep the flash going, unless the processor is held for a refresh done in full.
    AddPeriodicStep([] {
        if (HeldForPeriodicSteps())
            VideoUpdate();
        else
            CountFlash();
    });
    options.push_back({"--display-model", "N", Stage::AfterBoot,
                       [](const std::string& v) {
                           auto model =
                               static_cast<int32_t>(ParseInteger("--display-model", v, 0, 5));
                           return Effect([model] { m.video.DisplayModel = model; });
                       },
                       "screen colours: 0 Implosed TV, 1 white, 2 green, 3 amber monochrome, "
                       "4 Color (default), 5 Color modified"});
    options.push_back(ValueAction("--screenshot", "FILE", Screenshot,
                                  "redraw the whole screen and save it as a 280 x 192 PNG"));
}
