// D13 images: 35 tracks of 13 sectors of 256 bytes (DOS 3.2), turned into 5-and-3 nibble
// tracks and back. The file holds each track's sectors in the order of their numbers.
#include <array>
#include <cstring>
#include <new>

#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/image_file.h"
#include "cards/disk_ii/image_kinds.h"
#include "cards/disk_ii/nibble_encoding.h"
#include "cards/disk_ii/track_bits.h"
#include "cards/disk_ii/write_back.h"
#include "core/platform/files.h"
#include "core/platform/trace.h"

namespace {

// This goes into every address field and its checksum; DecodeTrack passes over it, so it never
// reaches the file's bytes.
constexpr uint8_t Volume = 254;
constexpr int Runs = 51;             // the bytes come in 51 groups of 5, and a last one
constexpr int SecondaryValues = 154; // 3 x 51 low-bit values and the last byte's
constexpr int DataValues = SecondaryValues + 256;
// In the order EncodeTrack writes them: address field 3 + 8 + 3, gap 6, data field 3 + 411 + 3,
// gap 20, together 457 nibbles. The two must change together, or a track no longer fills its
// buffer exactly.
constexpr int SectorNibbles = 3 + 8 + 3 + 6 + 3 + (DataValues + 1) + 3 + 20;
// 6000 - 13 x 457 = 59 nibbles.
constexpr int LeadingGap = D13TrackLength - D13Sectors * SectorNibbles;
static_assert(LeadingGap >= 40, "a 13-sector track needs its leading gap");

// The 32 nibbles from $AB up without two zero bits in a row, less $D5: the values 0-31.
constexpr std::array<uint8_t, 32> Nibble53 = [] {
    std::array<uint8_t, 32> table{};
    int value = 0;
    for (int n = 0xAB; n <= 0xFF; n++)
        if (((n | (n >> 1)) & 0x7F) == 0x7F && n != 0xD5) table[value++] = static_cast<uint8_t>(n);
    return table;
}();
// Values end at 31, so $FF can mark the bytes that are no data nibble.
constexpr std::array<uint8_t, 256> DeNibble53 = [] {
    std::array<uint8_t, 256> table{};
    for (uint8_t& entry : table)
        entry = 0xFF;
    for (int i = 0; i < 32; i++)
        table[Nibble53[i]] = static_cast<uint8_t>(i);
    return table;
}();

// The values of a sector's data field in the order they are written: the secondary values
// (low bits), last first, then the top 5 bits of each byte, group by group of five within
// each of the five runs.
void SectorValues(const uint8_t* sector, uint8_t* values) {
    uint8_t* secondary = values; // secondary[k] holds low-bit value 153 - k
    uint8_t* primary = values + SecondaryValues;
    for (int g = 0; g < Runs; g++) {
        const uint8_t* b = sector + 5 * g;
        // Groups are stored backwards within each run: bytes 0-4 of the sector go to place 50 of
        // their runs, bytes 250-254 to place 0.
        int j = Runs - 1 - g;
        for (int s = 0; s < 5; s++)
            primary[Runs * s + j] = b[s] >> 3;
        for (int s = 0; s < 3; s++) {
            // Three values carry the low 3 bits of five bytes: value s has those of byte s on top,
            // then bit 2 - s of byte 3 and of byte 4. With b[0] = $FF, b[3] = $04 and b[4] = 0,
            // value 0 is 28 + 2 + 0 = 30.
            auto low = static_cast<uint8_t>((b[s] & 7) << 2 | ((b[3] >> (2 - s)) & 1) << 1 |
                                            ((b[4] >> (2 - s)) & 1));
            secondary[SecondaryValues - 1 - (Runs * s + j)] = low;
        }
    }
    // Byte 255 belongs to no group of five (51 x 5 = 255), so its two parts are placed by hand at
    // the ends of the layout.
    primary[255] = sector[255] >> 3;
    secondary[0] = sector[255] & 7;
}

// The inverse of SectorValues, with the same index arithmetic; a change to one needs the same
// change in the other. Every byte of the sector is overwritten.
void SectorFromValues(const uint8_t* values, uint8_t* sector) {
    const uint8_t* secondary = values;
    const uint8_t* primary = values + SecondaryValues;
    for (int g = 0; g < Runs; g++) {
        uint8_t* b = sector + 5 * g;
        int j = Runs - 1 - g;
        // This loop assigns all five bytes before the next one ORs low bits into them; the other
        // way round the low bits would be lost.
        for (int s = 0; s < 5; s++)
            b[s] = static_cast<uint8_t>(primary[Runs * s + j] << 3);
        for (int s = 0; s < 3; s++) {
            uint8_t low = secondary[SecondaryValues - 1 - (Runs * s + j)];
            b[s] |= low >> 2;
            b[3] |= static_cast<uint8_t>(((low >> 1) & 1) << (2 - s));
            b[4] |= static_cast<uint8_t>((low & 1) << (2 - s));
        }
    }
    sector[255] = static_cast<uint8_t>(primary[255] << 3 | (secondary[0] & 7));
}

// Returns the place after the last nibble written, as Gap does, so that calls can be chained.
uint8_t* Put(uint8_t* out, std::initializer_list<uint8_t> nibbles) {
    for (uint8_t n : nibbles)
        *out++ = n;
    return out;
}

uint8_t* Gap(uint8_t* out, int count) {
    std::memset(out, 0xFF, static_cast<size_t>(count));
    return out + count;
}

void EncodeTrack(int t, const uint8_t* bytes, uint8_t* out) {
    auto track = static_cast<uint8_t>(t);
    out = Gap(out, LeadingGap);
    for (uint8_t s = 0; s < D13Sectors; s++) {
        out = Put(out, {0xD5, 0xAA, 0xB5});
        Encode44(Volume, out);
        Encode44(track, out + 2);
        Encode44(s, out + 4);
        // The XOR of the three fields before it. Each field takes two nibbles, hence the steps of
        // 2 and the 8 in the next line.
        Encode44(static_cast<uint8_t>(Volume ^ track ^ s), out + 6);
        out = Gap(Put(out + 8, {0xDE, 0xAA, 0xEB}), 6);
        out = Put(out, {0xD5, 0xAA, 0xAD});
        uint8_t values[DataValues];
        SectorValues(bytes + s * 256, values);
        uint8_t previous = 0;
        // Each nibble carries the XOR of a value with the one before: values 5, 3 go out as codes
        // 5, 6. The last value follows once more on its own, so the XOR of all the codes is 0,
        // which DecodeTrack tests.
        for (uint8_t value : values) {
            *out++ = Nibble53[value ^ previous];
            previous = value;
        }
        *out++ = Nibble53[previous];
        out = Gap(Put(out, {0xDE, 0xAA, 0xEB}), 20);
    }
}

// The sectors found on one turn of a track go to their places in the track's bytes; the others
// keep what the buffer held.
void DecodeTrack(int t, const std::vector<uint8_t>& turn, uint8_t* bytes, bool trace) {
    auto length = static_cast<int>(turn.size());
    if (length == 0) return;
    // Positions wrap, so a field that runs over the end of the turn is read on from its start.
    auto at = [&](int position) { return turn[static_cast<size_t>(position % length)]; };
    int sector = -1;
    for (int position = 0; position < length; position++) {
        if (at(position) != 0xD5 || at(position + 1) != 0xAA) continue;
        if (at(position + 2) == 0xB5) {
            // After the three marker nibbles come volume (3, 4), track (5, 6) and sector (7, 8). A
            // wrong track number is only traced; the sector still counts.
            sector = Decode44(at(position + 7), at(position + 8));
            if (trace && Decode44(at(position + 5), at(position + 6)) != t)
                platform::Trace(
                    "D13 write-back: track %d holds an address field of another track\n", t);
            // The number becomes an offset into the track's 13 x 256 bytes, so one out of range
            // must not get through.
            if (sector >= D13Sectors) sector = -1;
        } else if (at(position + 2) == 0xAD && sector >= 0) {
            uint8_t values[DataValues];
            uint8_t previous = 0;
            bool valid = true;
            // One nibble more than there are values: the last brings the running XOR back to 0 and
            // is not stored.
            for (int i = 0; i <= DataValues; i++) {
                uint8_t decoded = DeNibble53[at(position + 3 + i)];
                valid = valid && decoded != 0xFF;
                // The mask keeps the XOR within 5 bits even after an invalid nibble ($FF); `valid`
                // remembers that one was met.
                previous ^= decoded & 0x1F;
                if (i < DataValues) values[i] = previous;
            }
            if (valid && previous == 0)
                SectorFromValues(values, bytes + sector * 256);
            else if (trace)
                platform::Trace("D13 write-back: track %d sector %d does not read back\n", t,
                                sector);
            // An address field serves one data field only; a second one without its own address is
            // ignored.
            sector = -1;
        }
    }
}

} // namespace

// The size is the whole test: 35 x 13 x 256 bytes, no more and no less.
bool IsD13ImageSize(const ImageHead& head) {
    return head.size == D13ImageBytes;
}

int SDrive::ReadD13Image(Machine&, platform::File& file, const std::string& path) {
    if (ImageKindOfFile(file) != D13Image) return 1;
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[D13ImageBytes]);
    std::unique_ptr<uint8_t[]> nibbles(new (std::nothrow)
                                           uint8_t[int64_t{D13Tracks} * D13TrackLength]);
    // A short read returns before ReleaseImage, leaving the drive untouched. When a buffer is
    // lacking the read is skipped, and the image is released before the failure is reported.
    if (bytes && nibbles && !ReadImageBytes(file, bytes.get(), D13ImageBytes)) return 1;
    ReleaseImage();
    if (!bytes || !nibbles) return ReportNoMemoryFor(path);
    for (int t = 0; t < D13Tracks; t++)
        EncodeTrack(t, bytes.get() + int64_t{t} * D13TrackBytes,
                    nibbles.get() + int64_t{t} * D13TrackLength);
    if (!SetNibbleTracks(*this, nibbles.get(), D13Tracks, D13TrackLength, true))
        return ReportNoMemoryFor(path);
    // A session keeps no tracks of the image: it is loaded again from its file.
    TrackLength = 0;
    TrackCount = D13Tracks;
    ImageKind = D13Image;
    BitPosition = 0;
    platform::Trace("D13 image recognised\n");
    return 0;
}

std::vector<uint8_t> D13FileContent(const ImageCopy& copy, bool trace) {
    std::vector<uint8_t> bytes(D13ImageBytes);
    // Bounds the loop by both the file's 35 tracks and the streams the copy has. Tracks beyond
    // those stay zero, and the result keeps its full size.
    auto tracks = std::min<int>(D13Tracks, static_cast<int>(copy.trackBits.size()));
    for (int t = 0; t < tracks; t++) {
        uint8_t* track = bytes.data() + int64_t{t} * D13TrackBytes;
        DecodeTrack(t,
                    ReadTurn(copy.bits.data() + int64_t{t} * copy.trackStride, copy.trackBits[t]),
                    track, trace);
    }
    return bytes;
}

// A D13 image is known by its kind; for others the address markers on track 0 are counted.
bool HoldsThirteenSectorDisk(const SDrive& drive) {
    if (drive.ImageKind == D13Image) return drive.HasDisk();
    int32_t stream = drive.StreamAt(0);
    if (stream < 0) return false;
    std::vector<uint8_t> turn =
        ReadTurn(drive.Bits.data() + int64_t{stream} * drive.TrackStride, drive.TrackBits[stream]);
    int thirteen = 0, sixteen = 0;
    // Adding 2 to i, not taking it from the size, keeps a turn shorter than three nibbles from
    // wrapping the unsigned bound.
    for (size_t i = 0; i + 2 < turn.size(); i++)
        if (turn[i] == 0xD5 && turn[i + 1] == 0xAA) {
            thirteen += turn[i + 2] == 0xB5;
            sixteen += turn[i + 2] == 0x96;
        }
    // A tie, such as no markers of either sort, counts as not 13-sector.
    return thirteen > sixteen;
}
