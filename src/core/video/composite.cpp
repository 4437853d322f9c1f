#include "core/video/composite.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "core/config/preferences.h"
#include "core/machine/machine.h"
#include "core/platform/alert.h"
#include "core/video/screen_scan.h"

namespace {

constexpr int Columns = 40;
constexpr int TicksPerColumn = 14;

// The decoder's filters over the window, both made of running sums over a whole colour cycle
// (4 ticks), so that a steady pattern leaves no subcarrier in the luminance and no twice the
// subcarrier in the chroma: luminance 4 x 4 ticks (half power at 1.2 MHz), chroma 4 x 8 ticks
// (at 0.7 MHz).
constexpr double LumaTaps[DecodeWindow] = {0, 0, 1, 2, 3, 4, 3, 2, 1, 0, 0};
constexpr double LumaSum = 16;
constexpr double ChromaTaps[DecodeWindow] = {1, 2, 3, 4, 4, 4, 4, 4, 3, 2, 1};
constexpr double ChromaSum = 32;

// The monitor's colour control: full chroma would throw the bright colours far out of range.
constexpr double Saturation = 0.6;

// YUV to RGB as in the NTSC decoders of 1979 on (SMPTE 170M primaries). A colour beyond what
// the screen shows loses saturation, not hue or luminance.
uint32_t Pixel(double y, double u, double v) {
    y = std::clamp(y, 0.0, 1.0);
    const double chroma[3] = {1.140 * v, -0.395 * u - 0.581 * v, 2.032 * u};
    double keep = 1;
    for (double c : chroma) {
        if (y + c > 1) keep = std::min(keep, (1 - y) / c);
        if (y + c < 0) keep = std::min(keep, -y / c);
    }
    auto level = [&](double c) {
        return static_cast<uint32_t>(std::lround(std::clamp(y + keep * c, 0.0, 1.0) * 255));
    };
    return 0xFF000000u | level(chroma[0]) << 16 | level(chroma[1]) << 8 | level(chroma[2]);
}

uint32_t PhosphorColour(int32_t phosphor) {
    switch (phosphor) {
    case GreenPhosphor: return 0xFF00FF00u;
    case AmberPhosphor: return 0xFFFFB40Au;
    default: return 0xFFFFFFFFu;
    }
}

bool IsText(ScanLayout layout) {
    return layout >= Text1 && layout <= MixedText2;
}

void Double(uint8_t* dots, uint8_t bits) {
    for (int k = 0; k < 7; k++)
        dots[2 * k] = dots[2 * k + 1] = (bits >> k) & 1;
}

} // namespace

constexpr const char* PhosphorNames[] = {"colour", "white", "green", "amber"};

int32_t PhosphorNamed(const std::string& name) {
    if (name == "color") return ColourMonitor;
    for (int32_t i = 0; i < 4; i++)
        if (name == PhosphorNames[i]) return i;
    return -1;
}

const char* PhosphorName(int32_t phosphor) {
    return PhosphorNames[phosphor >= 0 && phosphor < 4 ? phosphor : 0];
}

void LoadDisplayPreferences(Machine& m, const Preferences& preferences) {
    int32_t phosphor = PhosphorNamed(preferences.Text("display.monochrome"));
    if (phosphor >= 0) m.video.Phosphor = phosphor;
    m.video.Scanlines = preferences.Number("display.scanlines", m.video.Scanlines, 0, 1) != 0;
}

void StoreDisplayPreferences(const Machine& m, Preferences& preferences) {
    preferences.SetText("display.monochrome", PhosphorName(m.video.Phosphor));
    preferences.SetNumber("display.scanlines", m.video.Scanlines ? 1 : 0);
}

namespace {

void SayProblems(const std::vector<std::string>& problems) {
    std::string text;
    for (const std::string& problem : problems)
        text += problem + "\n";
    if (!text.empty()) platform::ShowAlert("Settings", text, "OK");
}

} // namespace

void ReadDisplayPreferences(Machine& m) {
    std::vector<std::string> problems;
    LoadDisplayPreferences(m, LoadPreferences(PreferencesPath(), &problems));
    SayProblems(problems);
}

void WriteDisplayPreferences(const Machine& m) {
    std::vector<std::string> problems;
    Preferences preferences = LoadPreferences(PreferencesPath(), &problems);
    if (problems.empty()) {
        StoreDisplayPreferences(m, preferences);
        std::string error;
        if (!SavePreferences(PreferencesPath(), preferences, &error))
            problems.push_back("The display settings could not be saved (" + error + ").");
    }
    SayProblems(problems);
}

void CompositeScreenDeleter::operator()(CompositeScreen* screen) const {
    delete screen;
}

DecodedDot DecodeDot(uint32_t window, int phase) {
    // Tick x + i - DecodeReach of the window is at phase (phase + i - DecodeReach) mod 4; the
    // burst's reference puts a lit tick at phase 1 on the U axis, one at phase 0 on V.
    double y = 0, re = 0, im = 0;
    for (int i = 0; i < DecodeWindow; i++) {
        if (!((window >> i) & 1)) continue;
        int at = ((phase + i - DecodeReach) % 4 + 4) % 4;
        double angle = std::numbers::pi / 2 * (1 - at);
        y += LumaTaps[i] / LumaSum;
        re += ChromaTaps[i] / ChromaSum * std::cos(angle);
        im += ChromaTaps[i] / ChromaSum * std::sin(angle);
    }
    return {y, 2 * re, 2 * im};
}

void InitComposite(Machine& m) {
    Video& v = m.video;
    if (!v.composite) return;
    int32_t phosphor = v.Phosphor.load(std::memory_order_relaxed);
    v.composite->lit = PhosphorColour(phosphor);
    for (int phase = 0; phase < 4; phase++)
        for (uint32_t window = 0; window < (1u << DecodeWindow); window++) {
            uint32_t& colour = v.composite->colours[phase][window];
            if (phosphor != ColourMonitor) {
                colour = (window >> DecodeReach) & 1 ? v.composite->lit : 0xFF000000u;
                continue;
            }
            DecodedDot dot = DecodeDot(window, phase);
            colour = Pixel(dot.y, Saturation * dot.u, Saturation * dot.v);
        }
    v.compositeShown = v.DisplayModel.load(std::memory_order_relaxed) == CompositeModel;
    std::memset(v.lineChanged, 1, sizeof v.lineChanged);
}

const CompositeScreen* ShownComposite(const Machine& m) {
    return m.video.compositeShown ? m.video.composite.get() : nullptr;
}

bool SignalOfLine(const Machine& m, int line, uint8_t dots[SignalWidth]) {
    const uint8_t* layouts = m.video.drawn[line];
    const uint8_t* bytes = m.video.shown[line];
    std::memset(dots, 0, SignalWidth);
    for (int c = 0; c < Columns; c++) {
        auto layout = static_cast<ScanLayout>(layouts[c]);
        uint8_t byte = bytes[c];
        uint8_t* out = dots + TicksPerColumn * c;
        if (IsText(layout)) {
            Double(out, byte);
        } else if (layout == Lores1 || layout == Lores2) { // the nibble in phase with the clock
            for (int t = 0; t < TicksPerColumn; t++)
                out[t] = (byte >> ((TicksPerColumn * c + t) & 3)) & 1;
        } else if (layout == Hires1 || layout == Hires2) {
            if (!(byte & 0x80)) {
                Double(out, byte);
                continue;
            }
            // One tick late: the dot before goes on for that tick, and the last dot's second
            // tick falls into the next byte, which keeps it only if it is late too.
            out[0] = c > 0 ? out[-1] : 0;
            uint8_t late[14];
            Double(late, byte);
            std::memcpy(out + 1, late, TicksPerColumn - 1);
        }
    }
    auto first = static_cast<ScanLayout>(layouts[0]);
    return first != 0 && first != Text1 && first != Text2;
}

void DecodeChangedLines(Machine& m) {
    Video& v = m.video;
    CompositeScreen* screen = v.composite.get();
    if (!v.compositeShown || !screen) {
        std::memset(v.lineChanged, 0, sizeof v.lineChanged);
        return;
    }
    uint8_t dots[SignalWidth + 2 * DecodeReach] = {};
    uint8_t* signal = dots + DecodeReach;
    for (int line = 0; line < ScreenHeight; line++) {
        if (!v.lineChanged[line]) continue;
        v.lineChanged[line] = 0;
        bool burst = SignalOfLine(m, line, signal);
        uint32_t* out = screen->pixels[line];
        if (!burst) { // the colour killer
            for (int x = 0; x < SignalWidth; x++)
                out[x] = signal[x] ? screen->lit : 0xFF000000u;
            continue;
        }
        uint32_t window = 0;
        for (int i = 0; i < 2 * DecodeReach; i++)
            window |= uint32_t{dots[i]} << (i + 1);
        for (int x = 0; x < SignalWidth; x++) {
            window = window >> 1 | uint32_t{dots[x + 2 * DecodeReach]} << (DecodeWindow - 1);
            out[x] = screen->colours[x & 3][window];
        }
    }
}
