// DSK images: 16 sectors of 256 bytes per track, turned into nibble tracks and back.
#include <cstring>
#include <new>

#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/image_file.h"
#include "cards/disk_ii/image_kinds.h"
#include "cards/disk_ii/nibble_encoding.h"
#include "cards/disk_ii/sector_order.h"
#include "cards/disk_ii/track_bits.h"
#include "cards/disk_ii/write_back.h"
#include "core/machine/machine.h"
#include "core/platform/files.h"
#include "core/platform/trace.h"

namespace {

// Converts between a sector image held as plain bytes and the nibble stream a drive's head reads.
// Loading checks the size, picks a sector order, encodes the tracks and hands them to the drive as
// bits. Going back, a shared loop takes nibbles either from equally long tracks or from bit tracks
// read one turn at a time, and scans them for address and data fields. Both directions index
// SkewArray by the same row, so the row chosen at load must stay with the image, or sectors would
// land in the wrong places.
constexpr uint8_t Volume = 254;
constexpr int LeadingGap = 12;

// The SkewArray row of a DSK image: DOS order unless ProDOS order was chosen.
int DskSkewRow(int32_t row) {
    return row == 1 ? 1 : 0;
}

uint8_t* Fill(uint8_t* out, uint8_t value, int count) {
    std::memset(out, value, static_cast<size_t>(count));
    return out + count;
}

uint8_t* Put(uint8_t* out, uint8_t a, uint8_t b, uint8_t c) {
    out[0] = a;
    out[1] = b;
    out[2] = c;
    return out + 3;
}

// The nibbles of track t from its 4096 bytes.
void EncodeTrack(int t, const uint8_t* bytes, const uint8_t* skew, uint8_t* out) {
    auto track = static_cast<uint8_t>(t);
    out = Fill(out, 0xFF, LeadingGap);
    for (uint8_t s = 0; s < 16; s++) {
        out = Put(out, 0xD5, 0xAA, 0x96);
        Encode44(Volume, out);
        Encode44(track, out + 2);
        Encode44(s, out + 4);
        // The check value is the XOR of the three fields before it: track 17, sector 5 gives 254 ^
        // 17 ^ 5 = 234. `out` still points at the volume here; the next Put steps over all eight
        // nibbles.
        Encode44(static_cast<uint8_t>(Volume ^ track ^ s), out + 6);
        out = Put(out + 8, 0xDE, 0xAA, 0xEB);
        out = Fill(out, 0xFF, 8);
        out = Put(out, 0xD5, 0xAA, 0xAD);
        // Sectors go onto the track in the order 0 to 15; the skew decides which 256 bytes of the
        // file each carries. With skew[s] = 7 the data starts at byte 1792.
        EncodeDataField62(bytes + skew[s] * 256, out);
        out = Put(out + DataFieldNibbles, 0xDE, 0xAA, 0xEB);
        out = Fill(out, 0xFF, 10);
    }
}

// Scans the nibbles of track t for its sector fields and decodes them into the track's 4096
// bytes; sectors missing from the track keep what the buffer held.
void DecodeTrack(int t, const uint8_t* track, int length, const uint8_t* skew, uint8_t* bytes,
                 bool trace) {
    // The track is a ring, so a field that begins near the end is read on from the start: with
    // length 6000, position 6001 is nibble 1.
    auto at = [&](int position) { return track[position % length]; };
    int sector = 0;
    for (int position = 0; position < length;) {
        uint8_t nibble = track[position];
        if (nibble == 0xD5 && at(position + 1) == 0xAA && at(position + 2) == 0x96) {
            // Counted from the 0xD5, the volume is at 3, the track at 5 and the sector at 7. A
            // different track number is only traced; the data still goes to track t.
            int found = Decode44(at(position + 5), at(position + 6));
            if (trace && found != (t & 0xFF))
                platform::Trace("DSK write-back: track number %i on track %i\n", found, t);
            int number = Decode44(at(position + 7), at(position + 8));
            if (trace && number > 15)
                platform::Trace("DSK write-back: sector number out of range: %i\n", number);
            // Masked to keep the skew lookup within its 16 entries: number 17 becomes sector 1.
            // The data fields that follow use this sector until another address field is met.
            sector = number & 15;
            position += 15;
        } else if (nibble == 0xD5 && at(position + 1) == 0xAA && at(position + 2) == 0xAD) {
            uint8_t field[DataFieldNibbles];
            for (int i = 0; i < DataFieldNibbles; i++)
                field[i] = at(position + 3 + i);
            // The decode must stay left of the &&: it has to run even when tracing is off. A
            // failed checksum does not stop the scan.
            if (!DecodeDataField62(field, bytes + skew[sector] * 256) && trace)
                platform::Trace("checksum error: track %i sector %i\n", t, sector);
            position += 350;
        } else if (nibble == 0xDE && at(position + 1) == 0xAA) {
            if (trace && at(position + 2) != 0xEB)
                platform::Trace("DSK write-back: bad epilogue\n");
            position += 4;
        } else {
            position++;
        }
    }
}

} // namespace

bool IsDskImageSize(const ImageHead& head) {
    // 143360 bytes make 35 whole tracks; one byte more leaves a remainder and is refused.
    int64_t size = head.size;
    return size > 0 && size % DskTrackBytes == 0 && size / DskTrackBytes >= DskMinTracks &&
           size / DskTrackBytes <= DskMaxTracks;
}

int DetectDSKImage(platform::File& file) {
    return ImageKindOfFile(file) == DskImage ? 0 : 1;
}

int SDrive::ReadDSKImage(Machine& m, platform::File& file, const std::string& path) {
    if (DetectDSKImage(file) != 0) return 1;
    int64_t size = file.Size();
    // The size is bounded (DskMaxTracks) before anything is allocated.
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[static_cast<size_t>(size)]);
    // A failed read returns before anything is released, so the drive keeps the image it had.
    // Running out of memory empties the drive instead.
    if (bytes && !ReadImageBytes(file, bytes.get(), size)) return 1;
    if (!bytes) {
        ReleaseImage();
        return ReportNoMemoryFor(path);
    }
    int32_t skewRow = DskSectorOrder(path, bytes.get(), size, m.diskSettings.sectorOrder);
    if (LoadDskBytes(bytes.get(), size, skewRow, path) != 0) return 1;
    platform::Trace("DSK image recognised\n");
    return 0;
}

int SDrive::LoadDskBytes(const uint8_t* bytes, int64_t size, int32_t skewRow,
                         const std::string& path) {
    int64_t tracks = size / DskTrackBytes;
    std::unique_ptr<uint8_t[]> nibbles(new (std::nothrow)
                                           uint8_t[static_cast<size_t>(tracks * DskTrackLength)]);
    // Resets TrackCount and ImageKind, so the new values are set after it; a failure below returns
    // before they are.
    ReleaseImage();
    if (!nibbles) return ReportNoMemoryFor(path);
    for (int t = 0; t < tracks; t++)
        EncodeTrack(t, bytes + int64_t{t} * DskTrackBytes, SkewArray[skewRow],
                    nibbles.get() + int64_t{t} * DskTrackLength);
    if (!SetNibbleTracks(*this, nibbles.get(), static_cast<int32_t>(tracks), DskTrackLength, true))
        return ReportNoMemoryFor(path);
    TrackLength = DskTrackLength;
    TrackCount = static_cast<int32_t>(tracks);
    ImageKind = DskImage;
    BitPosition = 0;
    SkewRow = skewRow;
    return 0;
}

namespace {

// The DSK bytes of trackCount tracks, each given by trackNibbles(t, &length). One track buffer
// is carried from track to track: a sector missing from a track is written with the same
// sector of the previous track (zeros on track 0).
template <typename TrackNibbles>
void DecodeTracks(int32_t trackCount, int32_t skewRow, uint8_t* bytes, bool traceTracks,
                  TrackNibbles trackNibbles) {
    std::memset(bytes, 0, static_cast<size_t>(trackCount) * DskTrackBytes);
    const uint8_t* skew = SkewArray[DskSkewRow(skewRow)];
    for (int t = 0; t < trackCount; t++) {
        if (traceTracks) platform::Trace("Track %i\n", t);
        uint8_t* track = bytes + int64_t{t} * DskTrackBytes;
        // Must come before the decode, which overwrites just the sectors it finds. A track that
        // yields no nibbles stays a full copy of the one before.
        if (t > 0) std::memcpy(track, track - DskTrackBytes, DskTrackBytes);
        int32_t length = 0;
        const uint8_t* nibbles = trackNibbles(t, &length);
        if (length > 0) DecodeTrack(t, nibbles, length, skew, track, traceTracks);
    }
}

// The DSK bytes of tracks held as bit streams: each track as the nibbles of one turn.
std::vector<uint8_t> DecodeBitTracks(const uint8_t* bits, const std::vector<int32_t>& trackBits,
                                     int32_t trackStride, int32_t skewRow, bool trace) {
    auto trackCount = static_cast<int32_t>(trackBits.size());
    std::vector<uint8_t> bytes(static_cast<size_t>(trackCount) * DskTrackBytes);
    // Declared outside the lambda because the pointer returned there must stay valid while the
    // track is decoded; the next call replaces the contents.
    std::vector<uint8_t> turn;
    DecodeTracks(trackCount, skewRow, bytes.data(), trace, [&](int t, int32_t* length) {
        turn = ReadTurn(bits + int64_t{t} * trackStride, trackBits[t]);
        *length = static_cast<int32_t>(turn.size());
        return turn.data();
    });
    return bytes;
}

} // namespace

void DecodeDskImage(const uint8_t* nibbles, int32_t trackCount, int32_t trackLength,
                    int32_t skewRow, uint8_t* bytes, bool traceTracks) {
    DecodeTracks(trackCount, skewRow, bytes, traceTracks, [&](int t, int32_t* length) {
        *length = trackLength;
        return nibbles + int64_t{t} * trackLength;
    });
}

std::vector<uint8_t> DskFileContent(const ImageCopy& copy, bool trace) {
    return DecodeBitTracks(copy.bits.data(), copy.trackBits, copy.trackStride, copy.skewRow, trace);
}

std::vector<uint8_t> DskTrackNibbles(const SDrive& drive) {
    // Decoding to sectors and encoding again gives tracks of the standard length and layout,
    // whatever gaps or volume numbers were written to the disk.
    std::vector<uint8_t> bytes = DecodeBitTracks(drive.Bits.data(), drive.TrackBits,
                                                 drive.TrackStride, drive.SkewRow, false);
    // The decoded bytes cover one track per entry of TrackBits, so TrackCount must not exceed that
    // number.
    std::vector<uint8_t> nibbles(static_cast<size_t>(drive.TrackCount) * DskTrackLength);
    for (int t = 0; t < drive.TrackCount; t++)
        EncodeTrack(t, bytes.data() + int64_t{t} * DskTrackBytes,
                    SkewArray[DskSkewRow(drive.SkewRow)],
                    nibbles.data() + int64_t{t} * DskTrackLength);
    return nibbles;
}
