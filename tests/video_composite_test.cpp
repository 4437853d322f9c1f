#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "core/config/preferences.h"
#include "core/machine/bus.h"
#include "core/video/composite.h"
#include "video_fixture.h"

namespace {

constexpr uint32_t Black = 0xFF000000u, White = 0xFFFFFFFFu;

// A decoded pixel back in luminance and colour difference (the same SMPTE 170M weights the
// decoder's matrix inverts); hue in degrees from the B-Y axis towards R-Y.
struct Yuv {
    double y, u, v;
    double Chroma() const { return std::hypot(u, v); }
    double Hue() const { return std::atan2(v, u) * 180 / std::numbers::pi; }
};

Yuv YuvOf(uint32_t pixel) {
    double r = ((pixel >> 16) & 255) / 255.0, g = ((pixel >> 8) & 255) / 255.0,
           b = (pixel & 255) / 255.0;
    double y = 0.299 * r + 0.587 * g + 0.114 * b;
    return {y, 0.492 * (b - y), 0.877 * (r - y)};
}

double HueDistance(double a, double b) {
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180 ? 360 - d : d;
}

// The published NTSC colours of the ][: luminance and relative Pb, Pr of the 16 lo-res colours
// (the Fourier analysis of each 4-tick pattern posted to comp.sys.apple2 in September 2005,
// "Definitive apple ][ lo res (and hi res) mode colors", as tabulated with YPbPr in the list
// of 8-bit computer hardware palettes). Only their hue and luminance are compared: the
// saturation is the monitor's colour control.
struct Published {
    double y, pb, pr;
} const published[16] = {
    {0, 0, 0},     {0.25, 0, 0.5},  {0.25, 0.5, 0},  {0.5, 1, 1},  {0.25, 0, -0.5}, {0.5, 0, 0},
    {0.5, 1, -1},  {0.75, 0.5, 0},  {0.25, -0.5, 0}, {0.5, -1, 1}, {0.5, 0, 0},     {0.75, 0, 0.5},
    {0.5, -1, -1}, {0.75, -0.5, 0}, {0.75, 0, -0.5}, {1, 0, 0},
};

void ExpectPublished(uint32_t pixel, const Published& colour) {
    Yuv got = YuvOf(pixel);
    EXPECT_NEAR(got.y, colour.y, 0.1) << "luminance";
    if (colour.pb == 0 && colour.pr == 0) {
        EXPECT_LT(got.Chroma(), 0.02) << "a grey";
    } else {
        double hue = std::atan2(colour.pr, colour.pb) * 180 / std::numbers::pi;
        EXPECT_LT(HueDistance(got.Hue(), hue), 10) << "hue " << got.Hue() << " for " << hue;
        EXPECT_GT(got.Chroma(), 0.05);
    }
}

class CompositeTest : public VideoTest {
  protected:
    void SetUp() override {
        VideoTest::SetUp();
        Choose(ColourMonitor);
    }
    void Choose(int32_t phosphor) {
        m.video.DisplayModel = CompositeModel;
        m.video.Phosphor = phosphor;
        InitDisplay(m);
        GraphicModeUpdate(m);
        Refresh();
    }
    uint32_t Dot(int x, int y) const { return m.video.composite->pixels[y][x]; }
    // A hi-res line of page 1 as the bytes of its 40 columns.
    void HiresLine(int line, const std::vector<uint8_t>& bytes) {
        int base = 0x2000 + 1024 * (line & 7) + 128 * ((line >> 3) & 7) + 40 * (line >> 6);
        for (int c = 0; c < 40; c++)
            WriteBus(m, static_cast<uint16_t>(base + c),
                 c < static_cast<int>(bytes.size()) ? bytes[c] : 0);
    }
    std::vector<uint8_t> Bytes(int from, std::vector<uint8_t> shown) const {
        std::vector<uint8_t> bytes(from, 0);
        bytes.insert(bytes.end(), shown.begin(), shown.end());
        return bytes;
    }
};

TEST_F(CompositeTest, LoresColoursAreThePublishedOnes) {
    SetModes(1, 0, 0, 0);
    for (int colour = 0; colour < 16; colour++) {
        SCOPED_TRACE(testing::Message() << "colour " << colour);
        for (int a = 0x0400; a < 0x0800; a++)
            WriteBus(m, static_cast<uint16_t>(a), static_cast<uint8_t>(colour * 17));
        Refresh();
        for (int x : {280, 281, 282, 283}) // every phase of the colour clock
            ExpectPublished(Dot(x, 100), published[colour]);
    }
}

// The six hi-res colours are lo-res ones: violet is purple (3), green light green (12), blue
// medium blue (6), orange (9) (video-timing fact sheet, section 7).
TEST_F(CompositeTest, HiresColoursAreThePublishedOnes) {
    struct Case {
        const char* name;
        uint8_t even, odd; // the bytes of even and odd columns
        int lores;
    } cases[] = {
        {"black", 0x00, 0x00, 0},  {"white", 0x7F, 0x7F, 15}, {"violet", 0x55, 0x2A, 3},
        {"green", 0x2A, 0x55, 12}, {"blue", 0xD5, 0xAA, 6},   {"orange", 0xAA, 0xD5, 9},
    };
    SetModes(1, 0, 0, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> line(40);
        for (int col = 0; col < 40; col++)
            line[col] = col % 2 ? c.odd : c.even;
        HiresLine(0, line);
        Refresh();
        for (int x : {280, 281, 282, 283})
            ExpectPublished(Dot(x, 0), published[c.lores]);
    }
}

// Column 20 starts at tick 280, a colour cycle boundary.
TEST_F(CompositeTest, ColourComesFromThePatternOfDots) {
    SetModes(1, 0, 0, 1);
    HiresLine(10, Bytes(20, {0x01})); // one dot: ticks 280-281
    HiresLine(20, Bytes(20, {0x03})); // two dots: ticks 280-283
    HiresLine(30, Bytes(16, {0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F})); // 224-335
    Refresh();
    EXPECT_GT(YuvOf(Dot(280, 10)).Chroma(), 0.1) << "a lone dot is coloured";
    EXPECT_GT(YuvOf(Dot(281, 10)).Chroma(), 0.1);
    for (int x : {281, 282}) {
        EXPECT_LT(YuvOf(Dot(x, 20)).Chroma(), 0.02) << "two dots are white, x " << x;
        EXPECT_GT(YuvOf(Dot(x, 20)).y, 0.7);
    }
    EXPECT_EQ(Dot(280, 30), White) << "the middle of a white line";
    EXPECT_GT(YuvOf(Dot(224, 30)).Chroma(), 0.1) << "its left end is coloured";
    EXPECT_GT(YuvOf(Dot(335, 30)).Chroma(), 0.1) << "its right end too";
}

// The colour killer: text alone carries no burst; mixed mode's text rows do.
TEST_F(CompositeTest, TextIsWhiteAloneAndFringedInMixedMode) {
    for (int a = 0x0400; a < 0x0800; a++)
        WriteBus(m, static_cast<uint16_t>(a), static_cast<uint8_t>(0xC1 + a % 26));
    struct Case {
        uint8_t graphics, mixed;
        bool fringed;
    } cases[] = {{0, 0, false}, {0, 1, false}, {1, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "graphics " << int(c.graphics) << " mixed " << int(c.mixed));
        SetModes(c.graphics, c.mixed, 0, 0);
        int white = 0, other = 0;
        for (int y = 160; y < ScreenHeight; y++)
            for (int x = 0; x < SignalWidth; x++) {
                white += Dot(x, y) == White;
                other += Dot(x, y) != White && Dot(x, y) != Black;
            }
        EXPECT_EQ(other > 0, c.fringed) << other;
        EXPECT_GT(white, 0) << "the letters are there";
    }
}

// A monochrome monitor shows the dots themselves, the high bit's half-dot delay included.
TEST_F(CompositeTest, MonochromeMonitorsShowEveryTick) {
    struct Case {
        int32_t phosphor;
        uint32_t lit;
    } cases[] = {
        {WhitePhosphor, White}, {GreenPhosphor, 0xFF00FF00u}, {AmberPhosphor, 0xFFFFB40Au}};
    SetModes(1, 0, 0, 1);
    HiresLine(0, Bytes(20, {0x01}));
    HiresLine(1, Bytes(20, {0x81}));
    HiresLine(2, Bytes(20, {0x40, 0x81})); // a dot stretched into the gap of the delayed byte
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "phosphor " << c.phosphor);
        Choose(c.phosphor);
        auto lit = [&](int line, int from, int to) {
            std::string dots;
            for (int x = from; x <= to; x++)
                dots += Dot(x, line) == c.lit ? '#' : Dot(x, line) == Black ? '.' : '?';
            return dots;
        };
        EXPECT_EQ(lit(0, 278, 284), "..##...");
        EXPECT_EQ(lit(1, 278, 284), "...##..");
        EXPECT_EQ(lit(2, 290, 298), "..#####..") << "bit 6 of column 20 for three ticks";
    }
}

TEST_F(CompositeTest, OnlyChangedLinesAreDecoded) {
    SetModes(1, 0, 0, 1);
    m.video.composite->pixels[50][7] = 0x12345678u; // a line the beam does not change
    HiresLine(100, Bytes(3, {0x7F}));
    EXPECT_EQ(Refresh(), (platform::Rect{0, 100, 279, 100})) << "the changed line, whole";
    EXPECT_EQ(m.video.composite->pixels[50][7], 0x12345678u);
    EXPECT_EQ(Dot(50, 100), White);
    EXPECT_EQ(Refresh(), NoCopy);
}

TEST_F(CompositeTest, OtherModelsShowNoDecodedPicture) {
    EXPECT_NE(ShownComposite(m), nullptr);
    m.video.DisplayModel = 4;
    InitDisplay(m);
    EXPECT_EQ(ShownComposite(m), nullptr);
    EXPECT_EQ(m.video.CoLookup[4], m.video.CoViolet) << "the 280-pixel bitmap keeps its colours";
}

TEST(CompositePreferencesTest, MonitorAndScanlinesAreReadAndWritten) {
    struct Case {
        const char* text;
        int32_t phosphor;
        bool scanlines;
    } cases[] = {
        {"display.monochrome = amber\ndisplay.scanlines = 1\n", AmberPhosphor, true},
        {"display.monochrome = colour\ndisplay.scanlines = 0\n", ColourMonitor, false},
        {"display.monochrome = green\n", GreenPhosphor, false},
        {"display.monochrome = purple\ndisplay.scanlines = 7\n", WhitePhosphor, false},
        {"", WhitePhosphor, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto machine = std::make_unique<Machine>();
        machine->video.Phosphor = WhitePhosphor; // what a wrong value leaves
        LoadDisplayPreferences(*machine, Preferences::Parse(c.text, nullptr));
        EXPECT_EQ(machine->video.Phosphor, c.phosphor);
        EXPECT_EQ(machine->video.Scanlines, c.scanlines);
        Preferences written;
        StoreDisplayPreferences(*machine, written);
        auto again = std::make_unique<Machine>();
        LoadDisplayPreferences(*again, written);
        EXPECT_EQ(again->video.Phosphor, c.phosphor);
        EXPECT_EQ(again->video.Scanlines, c.scanlines);
    }
}

} // namespace
