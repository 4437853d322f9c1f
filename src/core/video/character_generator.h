// The glyph bitmap glyphBitmap, decoded from the character generator file "character.rom".
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/platform/places.h"

struct Machine;

// Glyph c occupies columns 8c .. 8c+7 of the 2048 x 8 glyph bitmap (7 of them shown).
constexpr int GlyphBitmapWidth = 2048;
constexpr int GlyphRows = 8;
constexpr size_t CharacterRomSize = 2048;

// Clears the glyph bitmap to CoBlack, then decodes the first `count` bytes of a character ROM
// image (at most 2048): byte 8c + r is row r of glyph c, bits 1-7 its pixels from the left.
// Codes 0-63 are stored inverse, 64-255 normal.
void DecodeCharacterRom(Machine& m, const uint8_t* bytes, size_t count);

// Reads "character.rom" from the firmware directory and decodes it. A missing file (Missing),
// or one that is not a regular file of 2048 bytes (Refused), gets an alert and the built-in
// character set.
platform::RomFile LoadCharacterRom(Machine& m);

// Paints every lit glyph pixel in the foreground colour.
void RecolourGlyphs(Machine& m, uint8_t foreground);

// Swaps the flashing glyphs 64-127 between their normal and inverse shapes.
void InvertFlashingGlyphs(Machine& m);
