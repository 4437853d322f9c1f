/*
 * Encodes 256-byte sectors as disk nibbles and decodes them again. Each byte is split into its
 * upper six bits and its low two, with the low pairs packed up to three to a value ahead of the
 * rest. Each value is XORed with the one before it and looked up in Nibble62. BuildDeNibble62 must
 * run before the first decode, because it fills the reverse table.
 */
#include "disk/nibble_encoding.h"

#include <cstring>

#include "disk/disk.h"
#include "platform/trace.h"

const uint8_t Nibble62[64] = {
    0x96, 0x97, 0x9A, 0x9B, 0x9D, 0x9E, 0x9F, 0xA6, 0xA7, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB2, 0xB3,
    0xB4, 0xB5, 0xB6, 0xB7, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xCB, 0xCD, 0xCE, 0xCF, 0xD3,
    0xD6, 0xD7, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xE5, 0xE6, 0xE7, 0xE9, 0xEA, 0xEB, 0xEC,
    0xED, 0xEE, 0xEF, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,
};

// Indexed by nibble minus 0x80; 0xFF marks a byte that is not in Nibble62.
uint8_t DeNibble62[128];

const uint8_t SkewArray[3][16] = {
    {0, 7, 14, 6, 13, 5, 12, 4, 11, 3, 10, 2, 9, 1, 8, 15},
    {0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

namespace {

constexpr int AuxCount = 86;

// The two low bits of x, swapped.
inline uint8_t SwapLowBits(uint8_t x) {
    // 0b01 becomes 0b10 and back, so encoding and decoding share this one function.
    return static_cast<uint8_t>(((x & 1) << 1) | ((x & 2) >> 1));
}

} // namespace

void BuildDeNibble62() {
    std::memset(DeNibble62, 0xFF, sizeof DeNibble62);
    for (int i = 0; i < 64; i++)
        DeNibble62[Nibble62[i] - 0x80] = static_cast<uint8_t>(i);
}

void EncodeDataField62(const uint8_t* sector, uint8_t* nibbles) {
    uint8_t values[DataFieldNibbles - 1];
    for (int j = 0; j < AuxCount; j++) {
        // For j = 84 the third index would be 256; the mask keeps the read inside the sector, and
        // the next step discards those bits.
        uint8_t aux =
            static_cast<uint8_t>(SwapLowBits(sector[j]) | SwapLowBits(sector[j + AuxCount]) << 2 |
                                 SwapLowBits(sector[(j + 2 * AuxCount) & 0xFF]) << 4);
        values[j] = j >= 84 ? aux & 0x0F : aux; // bytes 256 and 257 do not exist
    }
    for (int k = 0; k < 256; k++)
        values[AuxCount + k] = sector[k] >> 2;
    uint8_t previous = 0;
    for (int i = 0; i < DataFieldNibbles - 1; i++) {
        nibbles[i] = Nibble62[values[i] ^ previous];
        previous = values[i];
    }
    // The checksum is the last value itself, which brings the decoder's running XOR to zero.
    nibbles[DataFieldNibbles - 1] = Nibble62[previous];
}

// The sector is filled even when the result is false, so the caller has to check it before using
// the data.
bool DecodeDataField62(const uint8_t* nibbles, uint8_t* sector) {
    uint8_t values[DataFieldNibbles];
    uint8_t previous = 0;
    for (int i = 0; i < DataFieldNibbles; i++) {
        uint8_t decoded = nibbles[i] < 0x80 ? 0xFF : DeNibble62[nibbles[i] - 0x80];
        if (decoded == 0xFF) platform::Trace("ERREUR DENIBBELISATION\n");
        previous = values[i] = decoded ^ previous;
    }
    for (int j = 0; j < AuxCount; j++) {
        sector[j] = SwapLowBits(values[j] & 3);
        sector[j + AuxCount] = SwapLowBits((values[j] >> 2) & 3);
        if (j <= 83) sector[j + 2 * AuxCount] = SwapLowBits((values[j] >> 4) & 3);
    }
    // Must follow the loop above, which assigns the low bits rather than merging them.
    for (int k = 0; k < 256; k++)
        sector[k] |= static_cast<uint8_t>(values[AuxCount + k] << 2);
    return values[DataFieldNibbles - 1] == 0;
}
