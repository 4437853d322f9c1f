// The firmware and character set of our own, assembled from firmware/ at build time; used
// when "Apple2.rom" or "character.rom" is missing or refused.
#pragma once

#include <cstdint>

extern const uint8_t BuiltinRom[16384];       // $C000-$FFFF
extern const uint8_t BuiltinCharacters[2048]; // in the "character.rom" layout
extern const char BuiltinRomLabels[];         // the firmware's labels, a label file of ld65 -Ln
extern const uint8_t BuiltinHardDiskRom[256]; // the hard-disk card's $Cn00-$CnFF
extern const uint8_t BuiltinThirteenSectorBoot[256]; // the Disk II's $C600 page, 13 sectors
