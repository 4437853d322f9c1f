// Tracks as the drive holds them: bit streams, a bit cell every 4 cycles (or as a WOZ image
// says), and the nibble tracks of the image files turned into them and read back out of them.
#pragma once

#include <cstdint>
#include <vector>

class SDrive;

// Puts trackCount nibble tracks of trackLength nibbles into the drive as its bit streams (the
// rest of the drive is left as it is). Every nibble takes 8 bits; with syncBytes, each $FF of
// a run that leads up to a $D5 takes 10, the self-sync byte of the 16-sector format. false when
// memory ran out (the drive then holds no tracks).
bool SetNibbleTracks(SDrive& drive, const uint8_t* nibbles, int32_t trackCount, int32_t trackLength,
                     bool syncBytes);

// The first `count` nibbles a reader framed at bit 0 of the track sees, going round the track as
// often as it takes. An unchanged track gives the nibbles it was made from.
void ReadTrackNibbles(const uint8_t* bits, int32_t bitCount, uint8_t* out, int32_t count);

// The nibbles of one turn of a track, framed at bit 0: every nibble that starts in the turn
// (the last one may end past bit 0).
std::vector<uint8_t> ReadTurn(const uint8_t* bits, int32_t bitCount);

// The nibble tracks (trackCount x trackLength) the drive's bit streams read back as.
std::vector<uint8_t> TrackNibbles(const uint8_t* bits, const std::vector<int32_t>& trackBits,
                                  int32_t trackStride, int32_t trackLength);

inline int BitAt(const uint8_t* bits, int32_t index) {
    return (bits[index >> 3] >> (7 - (index & 7))) & 1;
}
