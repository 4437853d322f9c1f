/*
 * Turns both kinds of picture into packed RGB bytes, top row first, and encodes them with libpng's
 * simplified API. Each WritePng turns away an empty picture, fills the buffer and passes it to
 * WriteRgb. The target is touched only after encoding has succeeded, and an empty string travels
 * back as success.
 */
#include "core/platform/png_file.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "core/platform/safe_file.h"

namespace platform {

namespace {

// Writes width x height pixels of three bytes each. The picture is encoded in memory, then
// replaces the file whole.
std::string WriteRgb(const std::vector<uint8_t>& rgb, int32_t width, int32_t height,
                     const std::string& path) {
    png_image image;
    // libpng expects the structure zeroed, apart from the fields set below.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    std::vector<uint8_t> encoded;
    // The first call tells the size, the second fills the buffer.
    bool made = png_image_write_get_memory_size(image, size, 0, rgb.data(), 0, nullptr);
    if (made) {
        encoded.resize(size);
        // The row stride 0 means rows without padding, width * 3 bytes each, as both callers lay
        // them out. The call sets size to the bytes really written, so size and not encoded.size()
        // is passed on.
        made = png_image_write_to_memory(&image, encoded.data(), &size, 0, rgb.data(), 0, nullptr);
    }
    if (!made) {
        std::string message = image.message[0] ? image.message : "cannot encode the picture";
        png_image_free(&image);
        return message;
    }
    std::string error;
    // error is filled only on failure, so it stays empty when the file was replaced.
    ReplaceFileContent(path, encoded.data(), size, &error);
    return error;
}

} // namespace

std::string WritePng(const Bitmap& bitmap, Rect area, const std::string& path) {
    // Clipping keeps the row and column indexes below inside the bitmap.
    area = area.Intersect(bitmap.Bounds());
    if (!area.IsValid()) return "empty picture";
    std::array<rgb_color, 256> colors = bitmap.Colors().Colors();
    // The cast comes first so that the product is computed in size_t and not in 32 bits.
    std::vector<uint8_t> rgb(static_cast<size_t>(area.Width()) * area.Height() * 3);
    uint8_t* out = rgb.data();
    // Both edges are inclusive: top 0 and bottom 191 give 192 rows.
    for (int32_t y = area.top; y <= area.bottom; y++) {
        const uint8_t* row = bitmap.Row(y);
        for (int32_t x = area.left; x <= area.right; x++) {
            // A byte index cannot pass the end of the 256 entries.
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
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    uint8_t* out = rgb.data();
    // 0xFF102030 gives the bytes 10, 20, 30 in hex; the casts drop the higher bits.
    for (size_t i = 0; i < static_cast<size_t>(width) * height; i++) {
        *out++ = static_cast<uint8_t>(pixels[i] >> 16);
        *out++ = static_cast<uint8_t>(pixels[i] >> 8);
        *out++ = static_cast<uint8_t>(pixels[i]);
    }
    return WriteRgb(rgb, width, height, path);
}

} // namespace platform
