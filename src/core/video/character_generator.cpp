/*
 * Turns a 2048-byte character set into a bitmap of 256 glyphs side by side, and later changes its
 * colours in place. Loading decodes either the file or the built-in set, so the bitmap is filled
 * whatever the outcome. Recolouring and flashing work on the pixels already there, telling lit
 * from unlit by comparison with CoBlack, so a decode must come first.
 */
#include "core/video/character_generator.h"

#include <algorithm>

#include <string>

#include "core/machine/builtin_firmware.h"
#include "core/machine/machine.h"
#include "core/platform/alert.h"
#include "core/platform/files.h"
#include "core/platform/places.h"
#include "core/video/display_tables.h"
#include "core/video/graphic.h"

void DecodeCharacterRom(Machine& m, const uint8_t* bytes, size_t count) {
    m.video.glyphBitmap->FillRect(m.video.glyphBitmap->Bounds(), m.video.CoBlack);
    count = std::min(count, CharacterRomSize);
    for (size_t p = 0; p < count; p++) {
        bool inverse = p < 512;
        uint8_t lit = inverse ? m.video.CoBlack : m.video.CoWhite,
                unlit = inverse ? m.video.CoWhite : m.video.CoBlack;
        // Byte 521, for example, is row 521 % 8 = 1 of glyph 521 / 8 = 65, whose pixels start at
        // column 520.
        uint8_t* pixels =
            m.video.glyphBitmap->Row(static_cast<int32_t>(p % GlyphRows)) + (p / GlyphRows) * 8;
        // Bit 0 is dropped. At k = 7 the shift leaves nothing, so the eighth column is unlit,
        // which is CoWhite in an inverse glyph.
        for (int k = 0; k < 8; k++)
            pixels[k] = (bytes[p] >> (k + 1)) & 1 ? lit : unlit;
    }
}

platform::RomFile LoadCharacterRom(Machine& m) {
    std::string path = platform::JoinPath(platform::RomDirectory(), m.firmware.characters);
    platform::File file;
    std::string reason;
    platform::RomFile opened = platform::OpenRomFile(file, path, &reason);
    uint8_t bytes[CharacterRomSize];
    int64_t size = file.Size();
    // The size is checked before the file is read: nothing but 2048 bytes is a character set.
    if (opened == platform::RomFile::Used && size == static_cast<int64_t>(CharacterRomSize) &&
        file.Read(bytes, sizeof bytes) == size) {
        DecodeCharacterRom(m, bytes, CharacterRomSize);
        return platform::RomFile::Used;
    }
    DecodeCharacterRom(m, BuiltinCharacters, CharacterRomSize);
    if (opened == platform::RomFile::Missing) {
        platform::ShowNotice("'character.rom' not found");
        return platform::RomFile::Missing;
    }
    platform::ShowAlert(
        "Characters",
        "'" + path + "' " +
            (opened == platform::RomFile::Refused
                 ? "is not a character set (" + reason + ")"
                 : "has " + std::to_string(size) + " bytes; the size accepted is 2048") +
            ". The built-in character set is used instead.",
        "OK");
    return platform::RomFile::Refused;
}

// Passing CoBlack as the foreground would merge lit and unlit pixels until the next decode.
void RecolourGlyphs(Machine& m, uint8_t foreground) {
    for (int y = 0; y < GlyphRows; y++) {
        uint8_t* row = m.video.glyphBitmap->Row(y);
        for (int x = 0; x < GlyphBitmapWidth; x++)
            if (row[x] != m.video.CoBlack) row[x] = foreground;
    }
}

void InvertFlashingGlyphs(Machine& m) {
    // Glyph 0 is stored inverse, so its corner pixel holds the current foreground, given that bit
    // 1 of the set's first byte is clear.
    uint8_t foreground = m.video.glyphBitmap->Row(0)[0];
    for (int y = 0; y < GlyphRows; y++) {
        uint8_t* row = m.video.glyphBitmap->Row(y);
        for (int x = 64 * 8; x < 128 * 8; x++)
            row[x] = row[x] == m.video.CoBlack ? foreground : m.video.CoBlack;
    }
}
