/*
 * Paints the emulated screen in a widget and passes the host's keys, mouse and joystick to the
 * machine. Drawing starts on the video thread: DrawScreen gathers changed areas under
 * pendingLock_, a queued ShowPendingArea turns them into a widget update, and paintEvent then
 * reads the bitmap on the GUI thread. Painting and mouse positions share one geometry, Picture()
 * and DevicePixelScale(), in whole device pixels, so a change to either moves both. Input goes the
 * other way, keys as calls posted to the machine and mouse values as atomic stores.
 */
#include "window/view.h"

#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>

#include "cards/disk_ii/disk.h"
#include "core/machine/emulation.h"
#include "core/machine/keyboard.h"
#include "core/machine/machine.h"
#include "core/machine/switches.h"
#include "core/platform/joystick.h"
#include "core/video/composite.h"
#include "core/video/display_tables.h"
#include "core/video/graphic.h"
#include "window/app.h"
#include "window/disk_panel.h"
#include "window/input.h"
#include "window/qt_bitmap.h"
#include "window/qt_keys.h"
#include "window/status_line.h"
#include "window/window.h"
#include "window/window_geometry.h"

// The image borrows its pixels in both cases, so it may be used only while they stay in place;
// paintEvent keeps the bitmap locked around it.
QImage ScreenImage(const Machine& m) {
    if (const CompositeScreen* composite = ShownComposite(m))
        return QImage(reinterpret_cast<const uchar*>(composite->pixels), SignalWidth, ScreenHeight,
                      SignalWidth * 4, QImage::Format_RGB32);
    return platform::ImageOfBitmap(*m.video.screenBitmap);
}

namespace {

// Scanlines: the bottom quarter of each line's device pixels at half brightness. The area
// starts on a line of the picture.
void DarkenLineGaps(QPainter& painter, QRect area, int scale) {
    if (scale < 2) return;
    // Scale 8 darkens the last 2 rows of each line, scale 4 the last one; scales 2 and 3 would
    // round to 0 and get one row too.
    int gap = std::max(scale / 4, 1);
    for (int top = area.top(); top <= area.bottom(); top += scale)
        painter.fillRect(QRect(area.left(), top + scale - gap, area.width(), gap),
                         QColor(0, 0, 0, 128));
}

} // namespace

ScreenWidget::ScreenWidget(Machine& m, QRect frame, const char* name, QWidget* parent)
    : QWidget(parent), m(m) {
    setObjectName(name);
    setGeometry(frame);
    // Every pixel is painted from the screen bitmap: nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    SetScreenView(m, this);
}

ScreenWidget::~ScreenWidget() {
    // A view registered since then stays registered.
    if (CurrentScreenView(m) == this) SetScreenView(m, nullptr);
}

int ScreenWidget::DevicePixelScale() const {
    int scale = static_cast<int>(std::lround(m.video.ZoomScale.load() * devicePixelRatioF()));
    return scale < 1 ? 1 : scale;
}

QRect ScreenWidget::Picture() const {
    qreal ratio = devicePixelRatioF();
    QSize device(static_cast<int>(std::lround(width() * ratio)),
                 static_cast<int>(std::lround(height() * ratio)));
    return PictureInView(device, DevicePixelScale());
}

// The handlers Qt calls from QWidget::event, paintEvent and the key and mouse ones among them, run
// with this lock held.
bool ScreenWidget::event(QEvent* event) {
    WindowLock lock;
    return QWidget::event(event);
}

// False without a main window, as when the lock is not obtained.
bool ScreenWidget::LockWindow(int64_t timeout_us) {
    return mainWindow && mainWindow->LockWithTimeout(timeout_us);
}

void ScreenWidget::UnlockWindow() {
    if (mainWindow) mainWindow->Unlock();
}

void ScreenWidget::DrawScreen(const platform::Bitmap&, platform::Rect source, platform::Rect) {
    // On the video thread: the area is painted later on the GUI thread, from the bitmap.
    if (!source.IsValid()) return;
    QRect area(source.left, source.top, source.Width(), source.Height());
    std::lock_guard guard(pendingLock_);
    // A non-null pending_ means a call is already queued, so many draws in a row cost one post.
    // The union is a bounding box: areas at x 0-9 and 20-29 repaint 0-29.
    bool posted = !pending_.isNull();
    pending_ = pending_.united(area);
    if (!posted)
        QMetaObject::invokeMethod(this, &ScreenWidget::ShowPendingArea, Qt::QueuedConnection);
}

void ScreenWidget::ShowPendingArea() {
    QRect area;
    {
        // Taking the area leaves pending_ null, which makes the next DrawScreen post again;
        // nothing drawn meanwhile is lost.
        std::lock_guard guard(pendingLock_);
        std::swap(area, pending_);
    }
    // Emulated pixels to the view's coordinates, rounded outward.
    qreal ratio = devicePixelRatioF();
    // View units per emulated pixel: device scale 3 at ratio 1.5 gives 2, so an area 5 wide
    // becomes 10 wide.
    qreal scale = DevicePixelScale() / ratio;
    QPointF origin = QPointF(Picture().topLeft()) / ratio;
    update(QRectF(origin.x() + area.x() * scale, origin.y() + area.y() * scale,
                  area.width() * scale, area.height() * scale)
               .toAlignedRect());
}

void ScreenWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    qreal ratio = devicePixelRatioF();
    int scale = DevicePixelScale();
    painter.scale(1 / ratio, 1 / ratio); // device pixels from here on
    QRect exposed =
        QRectF(QRectF(event->rect()).topLeft() * ratio, QRectF(event->rect()).size() * ratio)
            .toAlignedRect();
    QRect shown = Picture(); // centred on black
    if (!m.video.screenBitmap) {
        painter.fillRect(exposed, Qt::black);
        return;
    }
    // Nested in the lock event() already holds when Qt delivers the paint event, so the same
    // thread must be able to take it twice.
    WindowLock lock;
    QRect inside = exposed.intersected(shown).translated(-shown.topLeft());
    if (inside.isValid()) {
        // Widened to whole emulated pixels: at scale 3, device columns 7 to 13 give pixels 2 to 4,
        // painted as 9 columns from 6. DarkenLineGaps relies on the target starting on a line's
        // first row.
        int left = inside.left() / scale, top = inside.top() / scale;
        int right = inside.right() / scale, bottom = inside.bottom() / scale;
        QRect source(left, top, right - left + 1, bottom - top + 1);
        QRect target(shown.left() + left * scale, shown.top() + top * scale, source.width() * scale,
                     source.height() * scale);
        m.video.screenBitmap->Lock();
        QImage screen = ScreenImage(m);
        int dots = screen.width() / ScreenWidth; // per emulated pixel
        // Dots that do not fall on whole device pixels are blended rather than uneven.
        if (scale % dots != 0) painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The source is counted in image dots across but in lines down, so only its x and width
        // are multiplied.
        painter.drawImage(
            target, screen,
            QRect(dots * source.left(), source.top(), dots * source.width(), source.height()));
        // Released only after drawImage, which reads the shared pixels.
        m.video.screenBitmap->Unlock();
        if (m.video.Scanlines.load(std::memory_order_relaxed))
            DarkenLineGaps(painter, target, scale);
    }
    // Around the picture: black.
    QRegion outside = QRegion(exposed).subtracted(shown);
    // Qt erases nothing under WA_OpaquePaintEvent, so the border would keep stale contents without
    // this.
    for (const QRect& part : outside)
        painter.fillRect(part, Qt::black);
}

// Returns 0 when the key is taken and 1 when keyPressEvent should hand it to QWidget.
int ScreenWidget::KeyDown(const char* bytes, long count, int function_key, bool repeat) {
    if (count >= 1 && bytes[0] == platform::FunctionKeyByte) {
        // At either end of the playlist the index is -1: the disk stays and the key still counts
        // as taken.
        int index = FunctionKeyImage(m, function_key);
        if (index >= 0 && mainWindow)
            (function_key <= 7 ? mainWindow->dvDisk1 : mainWindow->dvDisk2)->SwitchTo(index);
        return 0;
    }
    int code = AppleKeyCode(bytes, count);
    if (code < 0) return 1;
    // The code and the repeat flag are captured by value, as the call may run after this function
    // has returned.
    PostToMachine(m,
                  [code, repeat](Machine& m) { TypeAhead(m, static_cast<uint8_t>(code), repeat); });
    return 0;
}

void ScreenWidget::keyPressEvent(QKeyEvent* event) {
    platform::HostKey key = platform::TranslateKey(event->key(), event->modifiers(), event->text());
    if (key.bytes.empty() || KeyDown(key.bytes.data(), static_cast<long>(key.bytes.size()),
                                     key.function_key, event->isAutoRepeat()) != 0)
        QWidget::keyPressEvent(event);
}

bool ScreenWidget::focusNextPrevChild(bool) {
    return false; // Tab is a key of the emulated keyboard
}

void ScreenWidget::Pulse() {
    if (mainWindow) {
        WindowLock lock;
        mainWindow->UpdateDrivePanels();
        // A write-back after the motor stopped that failed (a full disk), or kept a backup: a
        // notice that stays, the machine running on.
        for (const std::string& text : TakeDiskWriteAlerts(m))
            mainWindow->status->ShowLastingNotice(QString::fromStdString(text));
    }
    // Outside the window lock and the mainWindow test: polling the joystick needs neither.
    if (m.game.JoyMode.load() && bJoy) PollJoystick(m, *bJoy);
}

QPoint ScreenWidget::EmulatedPixel(QPointF point) const {
    qreal ratio = devicePixelRatioF();
    int scale = DevicePixelScale();
    QPoint origin = Picture().topLeft();
    // floor, not a plain cast: with the picture at 10 and scale 3, device x 8 gives -1, where
    // truncation would give 0 and count as inside.
    return {static_cast<int>(std::floor((point.x() * ratio - origin.x()) / scale)),
            static_cast<int>(std::floor((point.y() * ratio - origin.y()) / scale))};
}

void ScreenWidget::SetMouse(QPointF point, Qt::MouseButtons buttons) {
    QPoint pixel = EmulatedPixel(point);
    // A press or release on the black border counts at the nearest edge pixel.
    m.game.mouseX.store(std::clamp(pixel.x(), 0, ScreenWidth - 1));
    m.game.mouseY.store(std::clamp(pixel.y(), 0, ScreenHeight - 1));
    // Qt's own button bits: left 1, right 2, middle 4.
    m.game.mouseB.store(static_cast<int32_t>(buttons.toInt()));
}

void ScreenWidget::mousePressEvent(QMouseEvent* event) {
    SetMouse(event->position(), event->buttons());
}

void ScreenWidget::mouseReleaseEvent(QMouseEvent* event) {
    // Stored wherever the pointer is, so a button let go outside the picture does not stay down
    // for the machine.
    SetMouse(event->position(), event->buttons());
}

void ScreenWidget::mouseMoveEvent(QMouseEvent* event) {
    QPoint pixel = EmulatedPixel(event->position());
    // Moves over the border are dropped, leaving the last position inside the picture.
    if (pixel.x() >= 0 && pixel.y() >= 0 && pixel.x() < ScreenWidth && pixel.y() < ScreenHeight)
        SetMouse(event->position(), event->buttons());
}
