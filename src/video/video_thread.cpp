#include "video/video_thread.h"

#include "platform/threads.h"
#include "video/screen_refresh.h"
#include "video/screen_view.h"

std::atomic<int32_t> ThreadVideo{0};
std::atomic<uint8_t> StopVideo{0};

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
    } while (!StopVideo.load());
    return 0;
}

void StartVideoThread() {
    StopVideo = 0;
    ThreadVideo = platform::spawn_thread(VideoTask, "Tarvelin Video", 10, nullptr);
    platform::resume_thread(ThreadVideo);
}

void StopVideoThread() {
    platform::thread_id thread = ThreadVideo.exchange(0);
    if (!thread) return;
    StopVideo = 1;
    platform::wait_for_thread(thread, nullptr);
}
