/*
 * Works in two units, the view's own coordinates and device pixels, joined by the device pixel
 * ratio. A zoom level first becomes a whole number of device pixels per picture pixel; the view
 * size follows from that, and the search for a fitting level compares such view sizes with the
 * room there is. Placing the picture and placing a second window are plain rectangle arithmetic.
 * The last two functions carry the window's place through the preferences under the same six keys,
 * so reader and writer must change together.
 */
#include "window/window_geometry.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/config/preferences.h"
#include "core/video/display_tables.h"
#include "core/video/graphic.h"

namespace {
constexpr int kZoomLevels = static_cast<int>(std::size(ZoomTab));

// Rounds to a whole scale: a table entry of 1 at ratio 1.5 gives 2, at 1.25 it gives 1. The floor
// of 1 keeps the picture from vanishing at small ratios.
int DeviceScale(int level, qreal ratio) {
    int scale = static_cast<int>(std::lround(ZoomTab[level] * ratio));
    return scale < 1 ? 1 : scale;
}
} // namespace

QSize ViewSizeAtZoom(int level, qreal ratio) {
    int scale = DeviceScale(level, ratio);
    return {static_cast<int>(std::ceil(ScreenWidth * scale / ratio)),
            static_cast<int>(std::ceil(ScreenHeight * scale / ratio))};
}

// Level 0 is the answer without being measured, so a caller may get a level that does not fit.
int ZoomLevelFitting(QSize view, qreal ratio) {
    int best = 0;
    for (int level = 1; level < kZoomLevels; level++) {
        QSize size = ViewSizeAtZoom(level, ratio);
        if (size.width() <= view.width() && size.height() <= view.height()) best = level;
    }
    return best;
}

int ZoomLevelForArea(QSize area, QSize around, qreal ratio) {
    return ZoomLevelFitting(area - around, ratio);
}

// In a view smaller than the picture the offset stays 0 and the rectangle keeps its full size,
// reaching past the right or bottom edge.
QRect PictureInView(QSize device, int scale) {
    int width = ScreenWidth * scale, height = ScreenHeight * scale;
    int left = device.width() > width ? (device.width() - width) / 2 : 0;
    int top = device.height() > height ? (device.height() - height) / 2 : 0;
    return {left, top, width, height};
}

QPoint PlaceBesideFrame(const QRect& main, QSize size, const QRect& area) {
    constexpr int Gap = 8; // pixels between the two windows
    auto fits = [&area, &size](int left) {
        // QRect's right() is left + width - 1, hence the -1 here and the + 1 in `into`.
        return left >= area.left() && left + size.width() - 1 <= area.right();
    };
    int right = main.left() + main.width() + Gap, left = main.left() - Gap - size.width();
    QPoint place(right, main.top());
    if (!fits(right))
        place = fits(left) ? QPoint(left, main.top())
                           : main.topLeft() + QPoint((main.width() - size.width()) / 2,
                                                     (main.height() - size.height()) / 2);
    // Inside the area; the top left corner (the title bar) on it when the window is larger.
    auto into = [](int start, int length, int low, int high) {
        // The low edge is applied last, so it wins: in 0 to 99 a start of 90 with length 30 moves
        // to 70, while a length of 120 starts at 0.
        return std::max(low, std::min(start, high - length + 1));
    };
    return {into(place.x(), size.width(), area.left(), area.right()),
            into(place.y(), size.height(), area.top(), area.bottom())};
}

WindowPlace ReadWindowPlace(const Preferences& preferences) {
    WindowPlace place;
    constexpr int kFar = 1 << 16;
    int width = preferences.Number("window.width", 0, 1, kFar);
    int height = preferences.Number("window.height", 0, 1, kFar);
    // Zero and negative positions are valid, so no number can mean "not stored"; the keys
    // themselves are asked for.
    if (width && height && preferences.Has("window.x") && preferences.Has("window.y"))
        place.frame = QRect(preferences.Number("window.x", 0, -kFar, kFar),
                            preferences.Number("window.y", 0, -kFar, kFar), width, height);
    place.zoom_level = preferences.Number("window.zoom", 0, 0, kZoomLevels - 1);
    place.maximized = preferences.Number("window.maximized", 0, 0, 1) == 1;
    return place;
}

void WriteWindowPlace(const WindowPlace& place, Preferences& preferences) {
    // A frame without an area leaves the four stored numbers alone; zoom and maximised state are
    // written regardless.
    if (place.frame.isValid()) {
        preferences.SetNumber("window.x", place.frame.x());
        preferences.SetNumber("window.y", place.frame.y());
        preferences.SetNumber("window.width", place.frame.width());
        preferences.SetNumber("window.height", place.frame.height());
    }
    preferences.SetNumber("window.zoom", place.zoom_level);
    preferences.SetNumber("window.maximized", place.maximized ? 1 : 0);
}
