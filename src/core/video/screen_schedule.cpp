/*
 * Decides whether the screen is due for a repaint and runs the update that fits the machine's
 * state between the view's window lock and unlock.
 */
#include "core/video/screen_schedule.h"

#include "core/machine/machine.h"
#include "core/platform/threads.h"
#include "core/video/screen_refresh.h"
#include "core/video/screen_view.h"

namespace {

void Refresh(Machine& m, bool held) {
    int64_t now = platform::real_time_clock_usecs();
    bool periodic = now - m.video.lastRefreshUs >= RefreshPeriodUs;
    if (!periodic && m.video.scansPublished == m.video.scansShown) return;
    ScreenView* view = CurrentScreenView(m);
    // Never waits: a thread that holds the window may be waiting for this one.
    if (view && !view->LockWindow(0)) return;
    if (held)
        HeldVideoUpdate(m);
    else if (periodic)
        VideoUpdate(m);
    else
        ShowFinishedFrames(m);
    if (view) view->UnlockWindow();
    // A repaint caused only by a published scan leaves the stamp alone, so frequent changes cannot
    // push back the periodic refresh.
    if (periodic) m.video.lastRefreshUs = now;
}

} // namespace

void RefreshIfDue(Machine& m) {
    Refresh(m, false);
}

void RefreshHeld(Machine& m) {
    Refresh(m, true);
}
