// The main window's size around the screen picture: which zoom fits where, and the place, size
// and zoom the window keeps from one run to the next.
#pragma once

#include <QRect>
#include <QSize>

class Preferences;

// The largest zoom level whose picture fits a view of this size (in the view's coordinates, at
// this device pixel ratio); level 0 when none does.
int ZoomLevelFitting(QSize view, qreal ratio);
// The view's size at a zoom level: the picture's whole device pixels, rounded up.
QSize ViewSizeAtZoom(int level, qreal ratio);
// The largest zoom level at which a window of the view and `around` (menus, panel, status line,
// frame) fits the area; level 0 when none does.
int ZoomLevelForArea(QSize area, QSize around, qreal ratio);
// The picture's rectangle, in device pixels, centred in a view of `device` pixels.
QRect PictureInView(QSize device, int scale);

// Where a window of `size` goes beside the main window's frame `main`: on its right, else on
// its left, else (neither side has room) over it, centred; wholly inside the screen's area.
QPoint PlaceBesideFrame(const QRect& main, QSize size, const QRect& area);

// What the window keeps between runs.
struct WindowPlace {
    QRect frame;        // the window's geometry (without the window manager's frame); null: none
    int zoom_level = 0; // into the zoom table
    bool maximized = false;
};
WindowPlace ReadWindowPlace(const Preferences& preferences);
void WriteWindowPlace(const WindowPlace& place, Preferences& preferences);
