#include "video/screen_schedule.h"

#include "machine/machine.h"
#include "platform/threads.h"
#include "video/screen_refresh.h"
#include "video/screen_view.h"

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
