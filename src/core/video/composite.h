// The composite model: the picture a monitor decodes from the ][+'s video signal. Each shown
// line is the 560 dots of the 14.318 MHz clock as the scanner put them out (text dots and
// hi-res dots two ticks wide, a hi-res byte with its high bit set one tick late, lo-res blocks
// their nibble repeated in phase with the colour clock). Lines that carry the colour burst are
// decoded into luminance and chroma; on the others the colour killer leaves white on black. A
// monochrome monitor shows the dots themselves in the colour of its phosphor.
#pragma once

#include <cstdint>
#include <string>

#include "core/video/graphic.h"

struct Machine;
class Preferences;

// The value of DisplayModel for the composite model.
constexpr int32_t CompositeModel = 6;
constexpr int SignalWidth = 2 * ScreenWidth;

// The monitor: Video::Phosphor.
enum Phosphor : int32_t { ColourMonitor = 0, WhitePhosphor, GreenPhosphor, AmberPhosphor };
// "colour" (or "color"), "white", "green", "amber"; -1 for any other name.
int32_t PhosphorNamed(const std::string& name);
const char* PhosphorName(int32_t phosphor);

// The monitor and the scanlines in the second settings file: "display.monochrome" (a phosphor
// name) and "display.scanlines" (0 or 1). A value that is missing or wrong leaves the setting.
void LoadDisplayPreferences(Machine& m, const Preferences& preferences);
void StoreDisplayPreferences(const Machine& m, Preferences& preferences);
// The same with the user's file (PreferencesPath); a problem is said in an alert, and a file
// not read whole is not written over.
void ReadDisplayPreferences(Machine& m);
void WriteDisplayPreferences(const Machine& m);

// Dots of the decoding window: a dot's colour depends on the five dots on each side.
constexpr int DecodeReach = 5;
constexpr int DecodeWindow = 2 * DecodeReach + 1;

// The decoded picture, 560 x 192 pixels 0xFFRRGGBB, and the colour of each window of dots at
// each phase of the colour clock.
struct CompositeScreen {
    uint32_t pixels[ScreenHeight][SignalWidth];
    uint32_t colours[4][1 << DecodeWindow];
    uint32_t lit; // a dot without burst, or on a monochrome monitor
};

// The colour of one dot from its window (bit DecodeReach the dot itself, lower bits those to
// its left) at colour clock phase 0..3, as luminance Y and the chroma U, V of the decoder
// (Y in 0..1; U, V of a colour whose pattern has one lit tick of four have magnitude 0.5).
struct DecodedDot {
    double y, u, v;
};
DecodedDot DecodeDot(uint32_t window, int phase);

// Fills the colour tables for Video::Phosphor; with DisplayModel the composite model, the
// refresh then publishes decoded lines.
void InitComposite(Machine& m);
// The decoded picture while the composite model is shown, else null; read under screenBitmap's
// lock.
const CompositeScreen* ShownComposite(const Machine& m);
// The 560 dots of a shown line as last scanned (0 or 1 each); whether the line carries the
// burst.
bool SignalOfLine(const Machine& m, int line, uint8_t dots[SignalWidth]);
// Decodes the lines the scanner drew since the last call, under screenBitmap's lock.
void DecodeChangedLines(Machine& m);
