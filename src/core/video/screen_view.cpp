/*
 * Publishes the current view through an atomic pointer and, for a view without a window, records
 * the last area drawn under a mutex.
 */
#include "core/video/screen_view.h"

#include <atomic>

#include "core/machine/machine.h"

void SetScreenView(Machine& m, ScreenView* view) {
    m.video.currentView.store(view, std::memory_order_release);
}

ScreenView* CurrentScreenView(Machine& m) {
    return m.video.currentView.load(std::memory_order_acquire);
}

void DirtyRectRecorder::DrawScreen(const platform::Bitmap&, platform::Rect,
                                   platform::Rect destination) {
    std::lock_guard guard(lock_);
    last_ = destination;
    copies_++;
}

platform::Rect DirtyRectRecorder::TakeLastCopy() {
    std::lock_guard guard(lock_);
    platform::Rect last = last_;
    // Edges are inclusive, so a right edge of -1 with a left edge of 0 means empty.
    last_ = {0, 0, -1, -1};
    copies_ = 0;
    return last;
}

int DirtyRectRecorder::Copies() const {
    std::lock_guard guard(lock_);
    return copies_;
}
