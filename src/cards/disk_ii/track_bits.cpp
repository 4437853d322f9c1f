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
        int32_t bit = 0;
        for (int32_t i = 0; i < trackLength; i++) {
            for (int k = 7; k >= 0; k--, bit++)
                if ((track[i] >> k) & 1) out[bit >> 3] |= static_cast<uint8_t>(0x80 >> (bit & 7));
            if (syncBytes && sync[i]) bit += 2;
        }
        drive.TrackBits[t] = bit;
    }
    return true;
}

void ReadTrackNibbles(const uint8_t* bits, int32_t bitCount, uint8_t* out, int32_t count) {
    if (bitCount <= 0) {
        std::fill(out, out + count, 0);
        return;
    }
    uint8_t shift = 0;
    int32_t n = 0;
    // A track without a 1 in a whole turn has nothing more to give.
    for (int32_t bit = 0, sinceNibble = 0; n < count && sinceNibble <= bitCount;
         bit = bit + 1 == bitCount ? 0 : bit + 1, sinceNibble++) {
        shift = static_cast<uint8_t>(shift << 1 | BitAt(bits, bit));
        if (shift & 0x80) {
            out[n++] = shift;
            shift = 0;
            sinceNibble = 0;
        }
    }
    std::fill(out + n, out + count, 0);
}

std::vector<uint8_t> ReadTurn(const uint8_t* bits, int32_t bitCount) {
    std::vector<uint8_t> nibbles;
    nibbles.reserve(static_cast<size_t>(bitCount / 8 + 1));
    uint8_t shift = 0;
    // A nibble under way at the end of the turn goes on past bit 0, for at most a byte.
    for (int64_t bit = 0; bit < bitCount || (shift && bit < int64_t{bitCount} + 8); bit++) {
        shift =
            static_cast<uint8_t>(shift << 1 | BitAt(bits, static_cast<int32_t>(bit % bitCount)));
        if (shift & 0x80) {
            nibbles.push_back(shift);
            shift = 0;
        }
    }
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
