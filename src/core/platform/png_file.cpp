/*
 * Turns a palette bitmap or an array of 32-bit pixels into packed RGB bytes and writes them as a
 * PNG file through libpng's simplified interface. Both forms of WritePng refuse an empty picture,
 * build the whole picture in memory and pass it to WriteRgb. An empty string means success, any
 * other is the reason for the failure.
 */
#include "core/platform/png_file.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace platform {

namespace {

// Writes width x height pixels of three bytes each.
std::string WriteRgb(const std::vector<uint8_t>& rgb, int32_t width, int32_t height,
                     const std::string& path) {
    png_image image;
    // libpng expects the structure zeroed, with the version set, before it is used.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 tells libpng that the rows follow each other without padding, as both
    // callers lay them out.
    if (png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) return "";
    std::string message = image.message[0] ? image.message : "cannot write the file";
    png_image_free(&image);
    return message;
}

} // namespace

std::string WritePng(const Bitmap& bitmap, Rect area, const std::string& path) {
    // Clipping keeps the row and column indices below inside the bitmap. The edges of a Rect are
    // inclusive, hence the <= in both loops.
    area = area.Intersect(bitmap.Bounds());
    if (!area.IsValid()) return "empty picture";
    // The palette has 256 entries, so a pixel byte is always a valid index.
    std::array<rgb_color, 256> colors = bitmap.Colors().Colors();
    std::vector<uint8_t> rgb(static_cast<size_t>(area.Width()) * area.Height() * 3);
    uint8_t* out = rgb.data();
    for (int32_t y = area.top; y <= area.bottom; y++) {
        const uint8_t* row = bitmap.Row(y);
        for (int32_t x = area.left; x <= area.right; x++) {
            const rgb_color& c = colors[row[x]];
            *out++ = c.red;
            *out++ = c.green;
            *out++ = c.blue;
        }
    }
    return WriteRgb(rgb, area.Width(), area.Height(), path);
}

std::string WritePng(const uint32_t* pixels, int32_t width, int32_t height,
                     const std::string& path) {
    if (width <= 0 || height <= 0) return "empty picture";
    // The cast comes first so that the product is computed as size_t and not in 32 bits.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    uint8_t* out = rgb.data();
    // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the top byte is ignored.
    // 0x00FF8000 gives 255, 128, 0.
    for (size_t i = 0; i < static_cast<size_t>(width) * height; i++) {
        *out++ = static_cast<uint8_t>(pixels[i] >> 16);
        *out++ = static_cast<uint8_t>(pixels[i] >> 8);
        *out++ = static_cast<uint8_t>(pixels[i]);
    }
    return WriteRgb(rgb, width, height, path);
}

} // namespace platform
