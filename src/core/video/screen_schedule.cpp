#include "core/video/screen_schedule.h"

#include "core/machine/machine.h"
#include "core/platform/threads.h"
#include "core/video/screen_refresh.h"
#include "core/video/screen_view.h"

void RefreshIfDue(Machine& m) {
    int64_t now = platform::real_time_clock_usecs();
    if (now - m.video.lastRefreshUs < RefreshPeriodUs) return;
    ScreenView* view = CurrentScreenView(m);
    if (!view) {
        VideoUpdate(m);
    } else {
        // Never waits: a thread that holds the window may be waiting for this one.
        if (!view->LockWindow(0)) return;
        VideoUpdate(m);
        view->UnlockWindow();
    }
    m.video.lastRefreshUs = now;
}
