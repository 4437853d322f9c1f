/*
 * Checks bitmaps of one-byte colour indices, the colour map that hands out those indices, and the
 * PNG writer that turns them back into colours. The drawing tests fill a small source with
 * distinct indices, copy, fill or scale, and compare the result as text through Picture. A Rect
 * includes its right and bottom edges throughout: {0, 0, 3, 2} is 4 x 3 pixels, and one whose
 * right is below its left is empty.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/platform/bitmap.h"
#include "core/platform/png_file.h"
#include "png_reader.h"
#include "test_support.h"

namespace {

using platform::Bitmap;
using platform::ColorMap;
using platform::Rect;

// The bitmap as rows of characters: '.' for index 0, else 'a' + index - 1.
std::vector<std::string> Picture(const Bitmap& bitmap) {
    // The letters end at index 26, 'z', so the drawing tests keep to indices 0 to 26.
    std::vector<std::string> rows;
    for (int y = 0; y <= bitmap.Bounds().bottom; y++) {
        std::string row;
        for (int x = 0; x <= bitmap.Bounds().right; x++) {
            uint8_t p = bitmap.Row(y)[x];
            row += p == 0 ? '.' : static_cast<char>('a' + p - 1);
        }
        rows.push_back(row);
    }
    return rows;
}

// A 4 x 3 source: a b c d / e f g h / i j k l.
void FillSource(Bitmap& source) {
    // No pixel gets index 0, so a '.' in a target picture is a pixel the copy left alone.
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 4; x++)
            source.Row(y)[x] = static_cast<uint8_t>(1 + 4 * y + x);
}

TEST(BitmapTest, RowsArePaddedAndStartAtIndexZero) {
    ColorMap colours;
    Bitmap bitmap({0, 0, 280, 192}, colours);
    // Inclusive bounds make a row 281 pixels, padded to 284, the next multiple of 4.
    EXPECT_EQ(bitmap.BytesPerRow(), 284);
    EXPECT_EQ(bitmap.Bounds(), (Rect{0, 0, 280, 192}));
    EXPECT_EQ(bitmap.Row(1) - bitmap.Row(0), 284);
    for (int y = 0; y <= 192; y++)
        for (int x = 0; x <= 280; x++)
            ASSERT_EQ(bitmap.Row(y)[x], 0);
}

TEST(BitmapTest, FillAndCopyClipToBothBitmaps) {
    struct Case {
        std::string name;
        Rect from;
        int x, y;
        std::vector<std::string> picture;
    } cases[] = {
        {"inside", {1, 1, 2, 2}, 1, 0, {".fg..", ".jk..", "....."}},
        {"off the left and top", {0, 0, 3, 2}, -2, -1, {"gh...", "kl...", "....."}},
        {"off the right and bottom", {0, 0, 3, 2}, 3, 2, {".....", ".....", "...ab"}},
        {"source rectangle beyond its bitmap", {2, 1, 6, 5}, 0, 0, {"gh...", "kl...", "....."}},
        {"empty", {2, 2, 1, 1}, 0, 0, {".....", ".....", "....."}},
        {"entirely outside", {0, 0, 3, 2}, 5, 0, {".....", ".....", "....."}},
    };
    ColorMap colours;
    Bitmap source({0, 0, 3, 2}, colours);
    FillSource(source);
    // Clipping at the left or top has to move the source start as well. At (-2, -1) source columns
    // 0-1 and row 0 fall outside, so 'g' from (2, 1) lands at (0, 0).
    for (const auto& c : cases) {
        Bitmap target({0, 0, 4, 2}, colours);
        target.CopyRect(source, c.from, c.x, c.y);
        EXPECT_EQ(Picture(target), c.picture) << c.name;
    }
    Bitmap target({0, 0, 4, 2}, colours);
    // Only columns 3-4 and rows 0-1 of this rectangle lie inside the target.
    target.FillRect({3, -5, 10, 1}, 26);
    target.FillRect({1, 1, 0, 1}, 1); // empty
    EXPECT_EQ(Picture(target), (std::vector<std::string>{"...zz", "...zz", "....."}));
}

TEST(BitmapTest, ScaledCopyRepeatsEachPixel) {
    ColorMap colours;
    Bitmap source({0, 0, 3, 2}, colours);
    FillSource(source);
    Bitmap target({0, 0, 6, 3}, colours);
    // Two source columns spread over six and two rows over four, so 'b' from (1, 0) fills columns
    // 0-2 of rows 0-1. Column 6 is outside the destination and keeps index 0.
    target.DrawScaled(source, {1, 0, 2, 1}, {0, 0, 5, 3}); // 3x, 2y; clipped at the right
    EXPECT_EQ(Picture(target),
              (std::vector<std::string>{"bbbccc.", "bbbccc.", "fffggg.", "fffggg."}));
    Bitmap same({0, 0, 3, 2}, colours);
    same.DrawScaled(source, {0, 0, 3, 2}, {0, 0, 3, 2});
    EXPECT_EQ(Picture(same), Picture(source));
    Bitmap untouched({0, 0, 3, 2}, colours);
    // The source is 1 - 2 + 1 = 0 pixels wide here, and the destination is empty in the next call;
    // neither may draw.
    untouched.DrawScaled(source, {2, 0, 1, 0}, {0, 0, 3, 2});
    untouched.DrawScaled(source, {0, 0, 3, 2}, {3, 0, 0, 2});
    EXPECT_EQ(Picture(untouched), (std::vector<std::string>{"....", "....", "...."}));
}

TEST(BitmapTest, ColourMapGivesOneIndexPerColourAndTheNearestWhenFull) {
    ColorMap colours;
    EXPECT_EQ(colours.IndexForColor({0, 0, 0, 0}), 0) << "black comes first, alpha ignored";
    uint8_t red = colours.IndexForColor({255, 0, 0, 255});
    EXPECT_EQ(red, 1);
    EXPECT_EQ(colours.IndexForColor({255, 0, 0, 0}), red);
    // Black and red hold indices 0 and 1, so these 254 blues use up the remaining ones. The next
    // new colour has to share an index.
    for (int i = 2; i < 256; i++)
        colours.IndexForColor({0, 0, static_cast<uint8_t>(i), 255});
    EXPECT_EQ(colours.IndexForColor({250, 10, 0, 255}), red) << "full: the nearest colour";
    EXPECT_EQ(colours.ColorForIndex(red), (platform::rgb_color{255, 0, 0, 255}));
}

TEST(BitmapTest, PngHoldsTheAreaThroughTheColourTable) {
    ColorMap colours;
    uint8_t amber = colours.IndexForColor({255, 180, 10, 255});
    uint8_t blue = colours.IndexForColor({0, 0, 255, 255});
    Bitmap bitmap({0, 0, 4, 3}, colours);
    bitmap.FillRect({0, 0, 4, 3}, blue);
    bitmap.Row(0)[0] = amber;
    bitmap.Row(2)[3] = 0;
    TempDir dir;
    // The area is 4 x 3 pixels out of a 5 x 4 bitmap. An empty string means success, otherwise the
    // string is the reason.
    ASSERT_EQ(platform::WritePng(bitmap, {0, 0, 3, 2}, dir.File("a.png")), "");
    DecodedPng png = ReadPng(dir.File("a.png"));
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 4u);
    EXPECT_EQ(png.height, 3u);
    auto at = [&](int x, int y) {
        // Three bytes a pixel and four pixels a row: (3, 2) starts at 3 * (2 * 4 + 3) = 33.
        const uint8_t* p = &png.rgb[3 * (y * 4 + x)];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(0, 0), (std::vector<int>{255, 180, 10}));
    EXPECT_EQ(at(1, 0), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(at(3, 2), (std::vector<int>{0, 0, 0}));
}

TEST(BitmapTest, PngToAMissingDirectoryFailsWithAReason) {
    ColorMap colours;
    Bitmap bitmap({0, 0, 1, 1}, colours);
    TempDir dir;
    std::string error = platform::WritePng(bitmap, {0, 0, 1, 1}, dir.File("none/a.png"));
    EXPECT_NE(error, "");
    // The directory exists this time, but (5, 5) lies beyond the 2 x 2 bitmap, so no pixel is left
    // to write.
    EXPECT_NE(platform::WritePng(bitmap, {5, 5, 6, 6}, dir.File("b.png")), "") << "empty area";
}

} // namespace
