#include "video/video_thread.h"

#include "platform/threads.h"
#include "video/screen_refresh.h"
#include "video/screen_view.h"


namespace {
// A window busy for longer costs one refresh, and lets a stop request be seen.
constexpr int64_t WindowLockTimeoutUs = 100000;
} // namespace

int32_t VideoTask(void*) {
    do {
        ScreenView* view = CurrentScreenView();
        if (!view) {
            VideoUpdate();
        } else if (view->LockWindow(WindowLockTimeoutUs)) {
            VideoUpdate();
            view->UnlockWindow();
        }
        platform::snooze(RefreshPeriodUs);
    } while (!m.video.StopVideo.load());
    return 0;
}

void StartVideoThread() {
    m.video.StopVideo = 0;
    m.video.ThreadVideo = platform::spawn_thread(VideoTask, "Tarvelin Video", 10, nullptr);
    platform::resume_thread(m.video.ThreadVideo);
}

void StopVideoThread() {
    platform::thread_id thread = m.video.ThreadVideo.exchange(0);
    if (!thread) return;
    m.video.StopVideo = 1;
    platform::wait_for_thread(thread, nullptr);
}
