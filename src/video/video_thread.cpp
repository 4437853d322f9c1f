/*
 * Runs the screen refresh on a thread of its own, one refresh and one sleep per round, until
 * StopVideo is set. StartVideoThread clears that flag before the spawn, and StopVideoThread sets
 * it before waiting.
 */
#include "video/video_thread.h"

#include "machine/machine.h"
#include "platform/threads.h"
#include "video/screen_refresh.h"
#include "video/screen_view.h"

namespace {
// A window busy for longer costs one refresh, and lets a stop request be seen.
constexpr int64_t WindowLockTimeoutUs = 100000;
} // namespace

int32_t VideoTask(void* machine) {
    Machine& m = *static_cast<Machine*>(machine);
    do {
        ScreenView* view = CurrentScreenView(m);
        if (!view) {
            VideoUpdate(m);
        } else if (view->LockWindow(WindowLockTimeoutUs)) {
            VideoUpdate(m);
            view->UnlockWindow();
        }
        platform::snooze(RefreshPeriodUs);
    } while (!m.video.StopVideo.load());
    return 0;
}

void StartVideoThread(Machine& m) {
    m.video.StopVideo = 0;
    m.video.ThreadVideo = platform::spawn_thread(VideoTask, "Tarvelin Video", 10, &m);
    platform::resume_thread(m.video.ThreadVideo);
}

void StopVideoThread(Machine& m) {
    // The exchange hands the id to one caller, so a second stop returns without waiting twice for
    // the same thread.
    platform::thread_id thread = m.video.ThreadVideo.exchange(0);
    if (!thread) return;
    m.video.StopVideo = 1;
    platform::wait_for_thread(thread, nullptr);
}
