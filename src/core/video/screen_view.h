// Where the refresh shows the screen: the window's screen view, implemented by the program
// that has a window.
#pragma once

#include <cstdint>
#include <mutex>

#include "core/platform/bitmap.h"

class ScreenView {
  public:
    virtual ~ScreenView() = default;
    // The lock of the window that holds the view, taken by the video thread around each
    // refresh; false when it could not be had within the time-out.
    virtual bool LockWindow(int64_t timeout_us) = 0;
    virtual void UnlockWindow() = 0;
    // Copies `source` of the screen bitmap, scaled, to `destination` of the view (both
    // inclusive). Called with the screen bitmap locked: it must not wait for another thread.
    virtual void DrawScreen(const platform::Bitmap& screen, platform::Rect source,
                            platform::Rect destination) = 0;
};

struct Machine;

// The view the refresh copies to; null shows nothing.
void SetScreenView(Machine& m, ScreenView* view);
ScreenView* CurrentScreenView(Machine& m);

// A view without a window that only keeps the area copied to it since it was last taken.
class DirtyRectRecorder : public ScreenView {
  public:
    bool LockWindow(int64_t) override { return true; }
    void UnlockWindow() override {}
    void DrawScreen(const platform::Bitmap& screen, platform::Rect source,
                    platform::Rect destination) override;
    // The last destination copied to since the last call (empty when none); forgets it.
    platform::Rect TakeLastCopy();
    // How many copies were made since the last TakeLastCopy.
    int Copies() const;

  private:
    mutable std::mutex lock_;
    platform::Rect last_{0, 0, -1, -1};
    int copies_ = 0;
};
