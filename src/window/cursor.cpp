#include "window/cursor.h"

#include <QBitmap>
#include <QImage>
#include <cstring>

// clang-format off
const uint8_t CursorImage[68] = {
    16, 1, 6, 6,
    0x00, 0x00, 0x1D, 0xC0, 0x25, 0x20, 0x45, 0x10, 0x48, 0x90, 0x70, 0x70, 0x00, 0x00, 0x70, 0x70,
    0x48, 0x90, 0x45, 0x10, 0x25, 0x20, 0x1D, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x1D, 0xC0, 0x3D, 0xE0, 0x7D, 0xF0, 0x78, 0xF0, 0x70, 0x70, 0x00, 0x00, 0x70, 0x70,
    0x78, 0xF0, 0x7D, 0xF0, 0x3D, 0xE0, 0x1D, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};
// clang-format on

namespace {

// A bitmap of rows of whole bytes, the first pixel in the high bit. Each byte of the picture is
// set, the padding of its rows too, so that the conversions read no undefined memory.
QBitmap Bitmap(QSize size, const uint8_t* rows) {
    QImage image(size, QImage::Format_Mono);
    std::memset(image.bits(), 0, static_cast<size_t>(image.sizeInBytes())); // fill() skips padding
    image.setColor(0, QColor(Qt::color0).rgb());
    image.setColor(1, QColor(Qt::color1).rgb());
    int bytes = (size.width() + 7) / 8;
    for (int y = 0; y < size.height(); y++)
        std::memcpy(image.scanLine(y), rows + y * bytes, static_cast<size_t>(bytes));
    return QBitmap::fromImage(image, Qt::MonoOnly);
}

} // namespace

QCursor MagnifiqueCursor() {
    QSize size(CursorImage[0], CursorImage[0]);
    return QCursor(Bitmap(size, CursorImage + 4), Bitmap(size, CursorImage + 36), CursorImage[3],
                   CursorImage[2]);
}
