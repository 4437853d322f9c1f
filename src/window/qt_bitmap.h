// Indexed bitmaps seen as Qt images.
#pragma once

#include <QImage>

#include "core/platform/bitmap.h"

namespace platform {

// An 8-bit indexed image over the bitmap's pixels (shared, not copied) with its colour table;
// valid while the bitmap lives and is locked by the caller.
QImage ImageOfBitmap(const Bitmap& bitmap);

} // namespace platform
