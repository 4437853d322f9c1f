// The 4-and-4 and 6-and-2 encodings of the sector fields on a track.
#pragma once

#include <cstdint>

constexpr int DataFieldNibbles = 343; // 342 data nibbles and the checksum nibble

// 4-and-4: a byte as two nibbles with every other bit set.
inline void Encode44(uint8_t value, uint8_t* out) {
    out[0] = static_cast<uint8_t>((value >> 1) | 0xAA);
    out[1] = static_cast<uint8_t>(value | 0xAA);
}
inline uint8_t Decode44(uint8_t first, uint8_t second) {
    return static_cast<uint8_t>(((first & 0x55) << 1) | (second & 0x55));
}

// The 343 nibbles of the data field of a 256-byte sector.
void EncodeDataField62(const uint8_t* sector, uint8_t* nibbles);

// Rebuilds the 256 bytes of a sector from the nibbles of its data field, tracing every invalid
// nibble; false when the checksum does not come out right.
bool DecodeDataField62(const uint8_t* nibbles, uint8_t* sector);
