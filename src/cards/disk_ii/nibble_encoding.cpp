/*
 * Turns a 256-byte sector into the 343 nibbles of its data field and back. The low two bits of the
 * bytes are packed into 86 values, and the high six bits follow in 256 more. Each value is XORed
 * with the one before it, so the decoder keeps a running XOR that ends at 0 when the checksum
 * agrees.
 */
#include "cards/disk_ii/nibble_encoding.h"

#include <cstring>

#include "cards/disk_ii/disk.h"
#include "core/platform/trace.h"

// Indexed by row, then physical sector, giving the file sector: physical sector 1 is file sector 7
// in row 0 and 8 in row 1.
const uint8_t SkewArray[3][16] = {
    {0, 7, 14, 6, 13, 5, 12, 4, 11, 3, 10, 2, 9, 1, 8, 15},
    {0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

namespace {

constexpr int AuxCount = 86;

// The two low bits of x, swapped.
inline uint8_t SwapLowBits(uint8_t x) {
    return static_cast<uint8_t>(((x & 1) << 1) | ((x & 2) >> 1));
}

} // namespace

void EncodeDataField62(const uint8_t* sector, uint8_t* nibbles) {
    uint8_t values[DataFieldNibbles - 1];
    for (int j = 0; j < AuxCount; j++) {
        // Value j packs bytes j, j + 86 and j + 172. For j = 84 the last index is 256, which wraps
        // to 0 to stay inside the sector; the mask below drops those bits.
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
    nibbles[DataFieldNibbles - 1] = Nibble62[previous];
}

bool DecodeDataField62(const uint8_t* nibbles, uint8_t* sector) {
    uint8_t values[DataFieldNibbles];
    uint8_t previous = 0;
    for (int i = 0; i < DataFieldNibbles; i++) {
        // The table starts at nibble 0x80, so lower ones must not index it. Decoding goes on after
        // a bad nibble.
        uint8_t decoded = nibbles[i] < 0x80 ? 0xFF : DeNibble62[nibbles[i] - 0x80];
        if (decoded == 0xFF) platform::Trace("nibble outside the 6-and-2 table\n");
        previous = values[i] = decoded ^ previous;
    }
    for (int j = 0; j < AuxCount; j++) {
        // These assignments clear the old bytes, so they must run before the high bits are ORed
        // in.
        sector[j] = SwapLowBits(values[j] & 3);
        sector[j + AuxCount] = SwapLowBits((values[j] >> 2) & 3);
        if (j <= 83) sector[j + 2 * AuxCount] = SwapLowBits((values[j] >> 4) & 3);
    }
    for (int k = 0; k < 256; k++)
        sector[k] |= static_cast<uint8_t>(values[AuxCount + k] << 2);
    return values[DataFieldNibbles - 1] == 0;
}
