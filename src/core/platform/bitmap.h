// Offscreen pictures: 8-bit indexed pixels with a colour table, drawn into and copied around.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {

struct rgb_color {
    uint8_t red, green, blue, alpha;
    bool operator==(const rgb_color&) const = default;
};
static_assert(sizeof(rgb_color) == 4);

// A rectangle of pixels, both corners included; left > right or top > bottom is empty.
struct Rect {
    int32_t left, top, right, bottom;
    bool IsValid() const { return left <= right && top <= bottom; }
    int32_t Width() const { return right - left + 1; }
    int32_t Height() const { return bottom - top + 1; }
    Rect Intersect(const Rect& other) const {
        return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                std::min(bottom, other.bottom)};
    }
    bool operator==(const Rect&) const = default;
};

// Up to 256 colours. A colour gets its index at its first request; index 0 is black from the
// start, so fresh pixels are black. Once the table is full, a new colour gets the nearest one.
class ColorMap {
  public:
    ColorMap();
    uint8_t IndexForColor(rgb_color color);
    rgb_color ColorForIndex(uint8_t index) const;
    std::array<rgb_color, 256> Colors() const;

  private:
    mutable std::mutex lock_;
    std::array<rgb_color, 256> colors_{};
    int count_ = 1;
};

class Bitmap {
  public:
    // Pixels over bounds (0, 0)-(right, bottom), all at index 0; rows padded to 4 bytes.
    Bitmap(Rect bounds, ColorMap& colors);
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    Rect Bounds() const { return bounds_; }
    uint8_t* Bits() { return pixels_.data(); }
    const uint8_t* Bits() const { return pixels_.data(); }
    int32_t BytesPerRow() const { return bytes_per_row_; }
    uint8_t* Row(int32_t y) { return pixels_.data() + y * bytes_per_row_; }
    const uint8_t* Row(int32_t y) const { return pixels_.data() + y * bytes_per_row_; }
    ColorMap& Colors() const { return colors_; }

    // Serialises drawing and reading between threads; nests for the thread that holds it.
    void Lock() { lock_.lock(); }
    void Unlock() { lock_.unlock(); }

    // Each drawing call clips to the bounds of both bitmaps.
    void FillRect(Rect area, uint8_t index);
    // Copies `from` of source with its top-left corner at (x, y).
    void CopyRect(const Bitmap& source, Rect from, int32_t x, int32_t y);
    // Copies `from` of source stretched over `to` (nearest pixel); an empty rectangle copies
    // nothing.
    void DrawScaled(const Bitmap& source, Rect from, Rect to);

  private:
    Rect bounds_;
    int32_t bytes_per_row_;
    std::vector<uint8_t> pixels_;
    ColorMap& colors_;
    std::recursive_mutex lock_;
};

} // namespace platform
