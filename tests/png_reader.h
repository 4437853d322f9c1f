// Reading PNG files back in tests.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct DecodedPng {
    bool ok = false;
    unsigned width = 0, height = 0;
    std::vector<uint8_t> rgb; // 3 bytes a pixel, rows top to bottom

    bool IsBlack(unsigned x, unsigned y) const {
        // The pixel must lie inside the image. At a width of 280, pixel (5, 2) starts at byte 3 *
        // (2 * 280 + 5) = 1695.
        const uint8_t* p = &rgb[3 * (y * width + x)];
        return p[0] == 0 && p[1] == 0 && p[2] == 0;
    }
};

// A file that cannot be opened or has no valid header gives `ok` false and no pixels.
inline DecodedPng ReadPng(const std::string& path) {
    DecodedPng decoded;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return decoded;
    image.format = PNG_FORMAT_RGB;
    // The size is known only now, after the header is read and the format set.
    decoded.rgb.resize(PNG_IMAGE_SIZE(image));
    decoded.ok = png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr);
    decoded.width = image.width;
    decoded.height = image.height;
    return decoded;
}
