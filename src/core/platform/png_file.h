// Pictures saved as PNG files.
#pragma once

#include <cstdint>
#include <string>

#include "core/platform/bitmap.h"

namespace platform {

// Writes `area` of the bitmap as an 8-bit RGB PNG, each pixel through the bitmap's colour
// table. Returns "" on success, else what went wrong.
std::string WritePng(const Bitmap& bitmap, Rect area, const std::string& path);
// The same for width x height pixels 0xAARRGGBB, row after row (alpha left out).
std::string WritePng(const uint32_t* pixels, int32_t width, int32_t height,
                     const std::string& path);

} // namespace platform
