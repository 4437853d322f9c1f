#include "cards/disk_ii/track_bits.h"

#include <algorithm>
#include <new>

#include "cards/disk_ii/disk.h"

namespace {

// The self-sync bytes of a track: the runs of $FF that lead up to a $D5 (around the end).
std::vector<bool> SyncBytes(const uint8_t* track, int32_t length) {
    std::vector<bool> sync(static_cast<size_t>(length), false);
    for (int32_t i = 0; i < length; i++) {
        if (track[i] != 0xD5) continue;
        for (int32_t k = 1, j = (i + length - 1) % length;
             k < length && track[j] == 0xFF && !sync[j]; k++, j = (j + length - 1) % length)
            sync[j] = true;
    }
    return sync;
}

} // namespace

bool SetNibbleTracks(SDrive& drive, const uint8_t* nibbles, int32_t trackCount, int32_t trackLength,
                     bool syncBytes) {
    drive.Bits.clear();
    drive.TrackBits.clear();
    int32_t stride = (trackLength * (syncBytes ? 10 : 8) + 7) / 8;
    try {
        drive.Bits.assign(static_cast<size_t>(trackCount) * stride, 0);
        drive.TrackBits.assign(static_cast<size_t>(trackCount), 0);
    } catch (const std::bad_alloc&) {
        drive.Bits = {};
        drive.TrackBits = {};
        return false;
    }
    drive.TrackStride = stride;
    for (int32_t t = 0; t < trackCount; t++) {
        const uint8_t* track = nibbles + int64_t{t} * trackLength;
        uint8_t* out = drive.Bits.data() + int64_t{t} * stride;
        std::vector<bool> sync = syncBytes ? SyncBytes(track, trackLength) : std::vector<bool>();
        uint32_t pending = 0; // bits not yet stored, the last `count` of them
        int count = 0, bits = 0;
        for (int32_t i = 0; i < trackLength; i++) {
            int width = syncBytes && sync[i] ? 10 : 8;
            pending = pending << width | static_cast<uint32_t>(track[i]) << (width - 8);
            count += width;
            bits += width;
            for (; count >= 8; count -= 8)
                *out++ = static_cast<uint8_t>(pending >> (count - 8));
        }
        if (count > 0) *out = static_cast<uint8_t>(pending << (8 - count));
        drive.TrackBits[t] = bits;
    }
    return true;
}

namespace {

// The 8 bits from bit `at` of a track, going on at its start past its end.
uint8_t ByteAt(const uint8_t* bits, int32_t bitCount, int64_t at) {
    if (at + 8 <= bitCount) {
        int64_t byte = at >> 3;
        int shift = static_cast<int>(at & 7);
        unsigned pair = (bits[byte] << 8) | (shift ? bits[byte + 1] : 0);
        return static_cast<uint8_t>(pair >> (8 - shift));
    }
    uint8_t value = 0;
    for (int k = 0; k < 8; k++)
        value = static_cast<uint8_t>(value << 1 |
                                     BitAt(bits, static_cast<int32_t>((at + k) % bitCount)));
    return value;
}

// Hands `take` the nibbles framed from bit 0 as a reader frames them (the zeros between them
// skipped, a nibble the 8 bits from its first 1) that start before endBit, until it answers
// false.
template <typename Take>
void ReadFramed(const uint8_t* bits, int32_t bitCount, int64_t endBit, Take take) {
    for (int64_t bit = 0; bit < endBit;) {
        auto at = static_cast<int32_t>(bit < bitCount ? bit : bit % bitCount);
        if ((at & 7) == 0 && at + 8 <= bitCount && bits[at >> 3] == 0) {
            bit += 8; // a byte of zeros at once
        } else if (!BitAt(bits, at)) {
            bit++;
        } else {
            if (!take(ByteAt(bits, bitCount, at))) return;
            bit += 8;
        }
    }
}

} // namespace

void ReadTrackNibbles(const uint8_t* bits, int32_t bitCount, uint8_t* out, int32_t count) {
    int32_t n = 0;
    // Round the track as often as it takes; a track without a 1 gives nothing.
    if (bitCount > 0)
        ReadFramed(bits, bitCount, int64_t{bitCount} * (count + 1), [&](uint8_t nibble) {
            out[n++] = nibble;
            return n < count;
        });
    std::fill(out + n, out + count, 0);
}

std::vector<uint8_t> ReadTurn(const uint8_t* bits, int32_t bitCount) {
    std::vector<uint8_t> nibbles;
    nibbles.reserve(static_cast<size_t>(bitCount / 8 + 1));
    // Every nibble whose first bit lies in the turn.
    if (bitCount > 0)
        ReadFramed(bits, bitCount, bitCount, [&](uint8_t nibble) {
            nibbles.push_back(nibble);
            return true;
        });
    return nibbles;
}

std::vector<uint8_t> TrackNibbles(const uint8_t* bits, const std::vector<int32_t>& trackBits,
                                  int32_t trackStride, int32_t trackLength) {
    std::vector<uint8_t> nibbles(trackBits.size() * static_cast<size_t>(trackLength));
    for (size_t t = 0; t < trackBits.size(); t++)
        ReadTrackNibbles(bits + t * trackStride, trackBits[t], nibbles.data() + t * trackLength,
                         trackLength);
    return nibbles;
}
