/*
 * Lets Qt draw an indexed bitmap from its own pixel memory.
 */
#include "window/qt_bitmap.h"

namespace platform {

QImage ImageOfBitmap(const Bitmap& bitmap) {
    Rect bounds = bitmap.Bounds();
    // The row stride is passed because QImage would otherwise assume rows padded to 32 bits.
    QImage image(bitmap.Bits(), bounds.Width(), bounds.Height(), bitmap.BytesPerRow(),
                 QImage::Format_Indexed8);
    QList<QRgb> table(256);
    auto colors = bitmap.Colors().Colors();
    for (int i = 0; i < 256; i++)
        table[i] = qRgb(colors[i].red, colors[i].green, colors[i].blue);
    image.setColorTable(table);
    return image;
}

} // namespace platform
