// The emulator screen view: paints the screen bitmap, takes the keys, the mouse and the
// joystick, and on every pulse refreshes the drive panels.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>
#include <mutex>

#include "core/video/screen_view.h"

struct Machine;

// The picture of the display model over the screen's pixels (shared, not copied): 280 x 192, or
// the composite model's 560 x 192; valid while the caller holds screenBitmap's lock.
QImage ScreenImage(const Machine& m);

class ScreenWidget : public QWidget, public ScreenView {
    Q_OBJECT
  public:
    ScreenWidget(Machine& m, QRect frame, const char* name, QWidget* parent);
    ~ScreenWidget() override;

    // Returns 0 when the key was taken (by the emulated keyboard or as F5-F8).
    // repeat: the host repeats a held key.
    int KeyDown(const char* bytes, long count, int function_key, bool repeat);
    void Pulse();

    // Device pixels per emulated pixel: the zoom on the device's pixels, to the nearest whole.
    int DevicePixelScale() const;
    // The picture's rectangle in the view's device pixels: centred, black around it.
    QRect Picture() const;

    Machine& m;

    // ScreenView, for the video thread.
    bool LockWindow(int64_t timeout_us) override;
    void UnlockWindow() override;
    void DrawScreen(const platform::Bitmap& screen, platform::Rect source,
                    platform::Rect destination) override;

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;

  private:
    // The emulated pixel under a point of the view (outside the picture when off it).
    QPoint EmulatedPixel(QPointF point) const;
    void SetMouse(QPointF point, Qt::MouseButtons buttons);
    void ShowPendingArea();

    std::mutex pendingLock_;
    QRect pending_;
};
