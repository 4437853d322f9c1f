/*
 * Paints into 8-bit indexed pixel buffers and hands out the colour indexes they hold. The drawing
 * calls clip to the bitmap bounds first and then work row by row through Row(), so areas partly
 * outside are cut. The colour table takes its own mutex, but the drawing calls take no lock:
 * threads sharing a bitmap must bracket them with Lock() and Unlock().
 */
#include "core/platform/bitmap.h"

#include <algorithm>
#include <cstring>

namespace platform {

ColorMap::ColorMap() {
    colors_[0] = {0, 0, 0, 255};
}

uint8_t ColorMap::IndexForColor(rgb_color color) {
    // Alpha is forced to opaque before comparing, so colours that differ only in alpha share one
    // index.
    color.alpha = 255;
    std::lock_guard guard(lock_);
    for (int i = 0; i < count_; i++)
        if (colors_[i] == color) return static_cast<uint8_t>(i);
    if (count_ < 256) {
        colors_[count_] = color;
        return static_cast<uint8_t>(count_++);
    }
    // The squared distance ranks colours as the true distance would, and its maximum, 3 * 255 *
    // 255 = 195075, fits an int.
    auto distance = [&](const rgb_color& c) {
        int r = c.red - color.red, g = c.green - color.green, b = c.blue - color.blue;
        return r * r + g * g + b * b;
    };
    int nearest = 0;
    for (int i = 1; i < count_; i++)
        if (distance(colors_[i]) < distance(colors_[nearest])) nearest = i;
    return static_cast<uint8_t>(nearest);
}

rgb_color ColorMap::ColorForIndex(uint8_t index) const {
    std::lock_guard guard(lock_);
    return colors_[index];
}

std::array<rgb_color, 256> ColorMap::Colors() const {
    std::lock_guard guard(lock_);
    return colors_;
}

// A right or bottom below -1 becomes -1, which gives a width or height of 0. Right 4 gives width 5
// and rows of 8 bytes. The initialisers rely on the members being declared in this order.
Bitmap::Bitmap(Rect bounds, ColorMap& colors)
    : bounds_{0, 0, std::max(bounds.right, -1), std::max(bounds.bottom, -1)},
      bytes_per_row_((bounds_.Width() + 3) & ~3),
      pixels_(static_cast<size_t>(bytes_per_row_) * bounds_.Height()), colors_(colors) {}

void Bitmap::FillRect(Rect area, uint8_t index) {
    area = area.Intersect(bounds_);
    if (!area.IsValid()) return;
    for (int32_t y = area.top; y <= area.bottom; y++)
        std::memset(Row(y) + area.left, index, area.Width());
}

void Bitmap::CopyRect(const Bitmap& source, Rect from, int32_t x, int32_t y) {
    Rect clipped = from.Intersect(source.bounds_);
    // What clipping cuts off the source also shifts the target: from.left -3 with x 10 clips to 0,
    // so to.left is 13.
    Rect to = Rect{x + clipped.left - from.left, y + clipped.top - from.top, 0, 0};
    to.right = to.left + clipped.Width() - 1;
    to.bottom = to.top + clipped.Height() - 1;
    Rect shown = to.Intersect(bounds_);
    if (!clipped.IsValid() || !shown.IsValid()) return;
    const uint8_t* in =
        source.Row(clipped.top + shown.top - to.top) + clipped.left + shown.left - to.left;
    uint8_t* out = Row(shown.top) + shown.left;
    const size_t width = shown.Width();
    for (int32_t row = 0; row < shown.Height(); row++) {
        std::memcpy(out, in, width);
        in += source.bytes_per_row_;
        out += bytes_per_row_;
    }
}

void Bitmap::DrawScaled(const Bitmap& source, Rect from, Rect to) {
    if (!from.IsValid() || !to.IsValid()) return;
    Rect shown = to.Intersect(bounds_);
    if (!shown.IsValid()) return;
    // Widened to 64 bits so the product cannot overflow. Stretching 2 pixels over 4 maps offsets
    // 0, 1, 2, 3 to 0, 0, 1, 1.
    auto source_x = [&](int32_t x) {
        return from.left +
               static_cast<int32_t>(static_cast<int64_t>(x - to.left) * from.Width() / to.Width());
    };
    auto source_y = [&](int32_t y) {
        return from.top +
               static_cast<int32_t>(static_cast<int64_t>(y - to.top) * from.Height() / to.Height());
    };
    const Rect& inside = source.bounds_;
    for (int32_t y = shown.top; y <= shown.bottom; y++) {
        int32_t sy = source_y(y);
        // Target pixels whose source lies outside the source bitmap keep their old value.
        if (sy < inside.top || sy > inside.bottom) continue;
        const uint8_t* in = source.Row(sy);
        uint8_t* out = Row(y);
        for (int32_t x = shown.left; x <= shown.right; x++) {
            int32_t sx = source_x(x);
            if (sx >= inside.left && sx <= inside.right) out[x] = in[sx];
        }
    }
}

} // namespace platform
