// WOZ images: the chunks checked, the tracks put into the drive as its bit streams (flux tracks
// turned into bits), and the drive's tracks written back into the file.
#include "cards/disk_ii/woz_image.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/image_file.h"
#include "cards/disk_ii/image_kinds.h"
#include "cards/disk_ii/write_back.h"
#include "core/platform/crc32.h"
#include "core/platform/files.h"
#include "core/platform/trace.h"

namespace {

constexpr size_t HeaderBytes = 12;
constexpr size_t InfoBytes = 60;
constexpr size_t BlockBytes = 512;
// A WOZ 1 record starts with its 6646 bytes of stream; the bit count is read two bytes after them.
constexpr size_t Woz1TrackRecord = 6656;
constexpr size_t Woz1TrackBytes = 6646;

// The bytes of INFO its version's fields fill: version 1 ends after the creator, 2 after the
// largest track's blocks, 3 after the largest flux track's. The chunk is 60 bytes by the
// reference, but some tools write only the fields.
size_t InfoFieldBytes(uint8_t version) {
    // These sizes cover every INFO field read later: bytes 38 and 39 from version 2 on, and bytes
    // 46 and 47 from version 3 on.
    return version <= 1 ? 37 : version == 2 ? 46 : 50;
}

uint32_t Le16(const uint8_t* p) {
    return p[0] | uint32_t{p[1]} << 8;
}
uint32_t Le32(const uint8_t* p) {
    return Le16(p) | Le16(p + 2) << 16;
}
// Stores the low 16 bits and drops the rest, which is what lets Put32 pass its whole value for the
// lower half.
void Put16(uint8_t* p, uint32_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}
void Put32(uint8_t* p, uint32_t value) {
    Put16(p, value);
    Put16(p + 2, value >> 16);
}
// A chunk's header: its id and size.
void PutChunk(uint8_t* p, const char* id, size_t size) {
    // The id is exactly four characters with no terminator. The size that follows counts the data
    // only, not these 8 bytes, just as FindChunks reads it.
    for (int i = 0; i < 4; i++)
        p[i] = static_cast<uint8_t>(id[i]);
    Put32(p + 4, static_cast<uint32_t>(size));
}

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "$%08X", value);
    return text;
}

// An offset of 0 can stand for absent because no chunk's data starts before byte 20, after the
// file header and the chunk's own.
struct Chunks {
    size_t info = 0, tmap = 0, trks = 0, meta = 0; // data offsets, 0: absent
    size_t infoSize = 0, tmapSize = 0, trksSize = 0, metaSize = 0;
};

// The chunk list, walked by the sizes (unknown chunks skipped).
std::string FindChunks(const uint8_t* data, size_t size, Chunks& chunks) {
    // Fewer than 8 bytes left at the end cannot be a chunk header and are ignored.
    for (size_t at = HeaderBytes; at + 8 <= size;) {
        std::string id(reinterpret_cast<const char*>(data + at), 4);
        size_t length = Le32(data + at + 4);
        size_t start = at + 8;
        // The length is compared with what is left instead of being added to start. With data from
        // byte 256 of a 1536-byte file, at most 1280 bytes pass.
        if (length > size - start)
            return id + " chunk at offset " + std::to_string(at) + ": its size (" +
                   std::to_string(length) + " bytes) runs past the end of the file";
        // The first chunk with an id is the one used; later ones with the same id are passed over.
        auto note = [&](size_t& offset, size_t& bytes) {
            if (offset == 0) {
                offset = start;
                bytes = length;
            }
        };
        if (id == "INFO") note(chunks.info, chunks.infoSize);
        if (id == "TMAP") note(chunks.tmap, chunks.tmapSize);
        if (id == "TRKS") note(chunks.trks, chunks.trksSize);
        if (id == "META") note(chunks.meta, chunks.metaSize);
        // Even an empty chunk moves the walk on by its 8 header bytes, so the loop ends.
        at = start + length;
    }
    if (!chunks.info) return "no INFO chunk";
    // The version byte can be read only once INFO is known to hold a byte, and the version then
    // says how many more bytes there must be. ParseWoz and ReadFlux read the fields without
    // further size checks.
    if (chunks.infoSize == 0) return "INFO chunk: empty";
    uint8_t version = data[chunks.info];
    if (chunks.infoSize < InfoFieldBytes(version))
        return "INFO chunk: " + std::to_string(chunks.infoSize) + " bytes, fewer than the " +
               std::to_string(InfoFieldBytes(version)) + " of version " + std::to_string(version);
    if (!chunks.tmap) return "no TMAP chunk";
    if (!chunks.trks) return "no TRKS chunk";
    return "";
}

std::string TrackProblem(size_t index, const std::string& what) {
    return "TRKS chunk: track " + std::to_string(index) + " " + what;
}

std::string ReadWoz1Tracks(const uint8_t* data, const Chunks& chunks, WozLayout& layout) {
    // Bytes that do not make up a whole record are left out: 13400 bytes hold 2 tracks.
    size_t count = chunks.trksSize / Woz1TrackRecord;
    for (size_t i = 0; i < count; i++) {
        const uint8_t* record = data + chunks.trks + i * Woz1TrackRecord;
        WozTrack track;
        track.offset = chunks.trks + i * Woz1TrackRecord;
        track.bits = static_cast<int32_t>(Le16(record + Woz1TrackBytes + 2));
        track.bytes = (static_cast<size_t>(track.bits) + 7) / 8;
        // A 16-bit count can reach 65535 bits, or 8192 bytes, while a record holds at most 53168
        // bits.
        if (track.bytes > Woz1TrackBytes)
            return TrackProblem(i, "has " + std::to_string(track.bits) +
                                       " bits, more than its 6646 bytes hold");
        layout.tracks.push_back(track);
    }
    return "";
}

// The list of tracks at the chunk's start: 160 entries, or as many as a shorter chunk holds.
std::string ReadWoz2Tracks(const uint8_t* data, size_t size, const Chunks& chunks,
                           WozLayout& layout) {
    size_t entries = std::min<size_t>(WozQuarterTracks, chunks.trksSize / 8);
    for (size_t i = 0; i < entries; i++) {
        const uint8_t* entry = data + chunks.trks + 8 * i;
        size_t block = Le16(entry), blocks = Le16(entry + 2);
        WozTrack track;
        track.offset = block * BlockBytes;
        // Held to the largest int32_t so that the count cannot turn negative. A count cut down
        // this way needs 268435456 bytes, far more than 65535 blocks hold, so it is refused below.
        track.bits = static_cast<int32_t>(std::min<uint32_t>(Le32(entry + 4), INT32_MAX));
        // An unused entry still takes its place in the list, since TMAP and FLUX name tracks by
        // index. Its bit count of 0 marks it as not there.
        if (block == 0 && blocks == 0) {
            layout.tracks.push_back({});
            continue;
        }
        // A track may not overlap the list itself. With TRKS data at 256 and 160 entries the list
        // ends at 1536, so block 3 is the first allowed.
        if (track.offset < chunks.trks + 8 * entries)
            return TrackProblem(i, "starts at block " + std::to_string(block) +
                                       ", before the track data");
        if (track.offset + blocks * BlockBytes > size)
            return TrackProblem(i, "(blocks " + std::to_string(block) + " to " +
                                       std::to_string(block + blocks - 1) +
                                       ") runs past the end of the file");
        // At this point every count is taken as bits. For a flux track the field counts bytes, and
        // ParseWoz compares it with the blocks once the flux tracks are known.
        track.bytes = (static_cast<size_t>(track.bits) + 7) / 8;
        if (track.bytes > blocks * BlockBytes)
            return TrackProblem(i, "has " + std::to_string(track.bits) + " bits, more than its " +
                                       std::to_string(blocks) + " blocks hold");
        track.bytes = blocks * BlockBytes; // until the FLUX chunk says which tracks are bits
        layout.tracks.push_back(track);
    }
    return "";
}

// The FLUX chunk of a 2.1 file: the quarter tracks it names are flux tracks.
std::string ReadFlux(const uint8_t* data, size_t size, const WozLayout& layout,
                     std::array<uint8_t, WozQuarterTracks>& flux) {
    flux.fill(WozNoTrack);
    const uint8_t* info = data + layout.info;
    // With no flux chunk named, every entry stays WozNoTrack and nothing is marked. INFO's version
    // is tested before bytes 46 and 47 are read, because shorter versions need not hold them.
    if (layout.version < 2 || info[0] < 3 || Le16(info + 46) == 0) return "";
    size_t at = Le16(info + 46) * BlockBytes;
    // The first test has to come first: it makes the 8 header bytes readable and keeps size - at -
    // 8 from wrapping.
    if (at + 8 > size || std::memcmp(data + at, "FLUX", 4) != 0 ||
        Le32(data + at + 4) > size - at - 8)
        return "FLUX chunk: not found at block " + std::to_string(Le16(info + 46)) +
               ", where INFO puts it";
    // Quarter tracks past a short chunk's end are not flux tracks.
    std::memcpy(flux.data(), data + at + 8,
                std::min<size_t>(WozQuarterTracks, Le32(data + at + 4)));
    return "";
}

// Looks through lines of key, tab and value and gives the first value whose key matches in full,
// or nothing.
std::string MetaValue(const uint8_t* data, size_t size, const std::string& key) {
    std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t line = 0; line < text.size();) {
        size_t end = text.find('\n', line);
        if (end == std::string::npos) end = text.size();
        size_t tab = text.find('\t', line);
        // A line without a tab finds one in a later line or npos, both not below end, and is
        // skipped.
        if (tab < end && text.compare(line, tab - line, key) == 0)
            return text.substr(tab + 1, end - tab - 1);
        line = end + 1;
    }
    return "";
}

} // namespace

// Has to be the last change made to a file, since ParseWoz refuses a stored CRC that no longer
// matches. The file must already hold its 12-byte header.
void SetWozCrc(std::vector<uint8_t>& file) {
    Put32(file.data() + 8, Crc32(file.data() + HeaderBytes, file.size() - HeaderBytes));
}

// The order of the steps matters: chunks are found before INFO is read, tracks are listed before
// flux marks are set, and the marks are set before bit counts and byte lengths are judged. The
// layout counts only when the returned text is empty.
std::string ParseWoz(const uint8_t* data, size_t size, WozLayout* layout) {
    *layout = {};
    if (size < HeaderBytes || std::memcmp(data, "WOZ", 3) != 0 ||
        (data[3] != '1' && data[3] != '2'))
        return "not a WOZ file (no WOZ1 or WOZ2 header)";
    if (data[4] != 0xFF || data[5] != 0x0A || data[6] != 0x0D || data[7] != 0x0A)
        return "header: its bytes $FF $0A $0D $0A are altered (a text transfer of the file?)";
    uint32_t stored = Le32(data + 8);
    // A CRC of 0 is one that was not computed.
    if (uint32_t crc = Crc32(data + HeaderBytes, size - HeaderBytes); stored != 0 && stored != crc)
        return "header: the CRC does not match the content (" + Hex(stored) + " stored, " +
               Hex(crc) + " computed)";
    Chunks chunks;
    if (std::string problem = FindChunks(data, size, chunks); !problem.empty()) return problem;
    layout->version = data[3] - '0';
    layout->info = chunks.info;
    const uint8_t* info = data + chunks.info;
    if (info[0] == 0) return "INFO chunk: version 0";
    if (info[1] != 1)
        return "INFO chunk: disk type " + std::to_string(info[1]) + ", not a 5.25-inch disk";
    layout->writeProtected = info[2] == 1;
    if (layout->version >= 2 && info[0] >= 2) {
        layout->bootFormat = info[38];
        // A timing of 0 leaves the default 32, 4 microseconds a cell. FluxBits divides by this
        // value, so it must not be 0.
        if (info[39] != 0) layout->bitTiming = info[39];
    }
    // Quarter tracks past a short map's end are blank.
    layout->map.fill(WozNoTrack);
    std::memcpy(layout->map.data(), data + chunks.tmap,
                std::min<size_t>(WozQuarterTracks, chunks.tmapSize));
    std::string problem = layout->version == 1 ? ReadWoz1Tracks(data, chunks, *layout)
                                               : ReadWoz2Tracks(data, size, chunks, *layout);
    if (!problem.empty()) return problem;
    std::array<uint8_t, WozQuarterTracks> flux{};
    if (problem = ReadFlux(data, size, *layout, flux); !problem.empty()) return problem;
    // Where FLUX names a track, that track is flux timings and is read in preference.
    for (size_t q = 0; q < WozQuarterTracks; q++) {
        uint8_t index = flux[q];
        if (index == WozNoTrack) continue;
        if (index >= layout->tracks.size() || layout->tracks[index].bits == 0)
            return "FLUX chunk: quarter track " + std::to_string(q) + " names track " +
                   std::to_string(index) + ", which TRKS does not hold";
        // Several quarter tracks may name the same track. Writing the index into the map lets flux
        // override TMAP, and the next loop then checks the merged map.
        layout->tracks[index].flux = true;
        layout->map[q] = index;
    }
    for (size_t q = 0; q < WozQuarterTracks; q++) {
        uint8_t index = layout->map[q];
        if (index == WozNoTrack) continue;
        if (index >= layout->tracks.size() || layout->tracks[index].bits == 0)
            return "TMAP chunk: quarter track " + std::to_string(q) + " names track " +
                   std::to_string(index) + ", which TRKS does not hold";
        const WozTrack& track = layout->tracks[index];
        // A flux track's count is in bytes, so the limit on bits does not apply to it; FluxBits
        // stops at that limit instead.
        if (!track.flux && track.bits > WozMaxTrackBits)
            return TrackProblem(index, "has " + std::to_string(track.bits) +
                                           " bits, more than a track holds (" +
                                           std::to_string(WozMaxTrackBits) + ")");
    }
    // Until here a WOZ 2 track's bytes are the room of all its blocks, against which a flux length
    // is now tested. Afterwards they are the data really used: 51200 bits take 6400 bytes, though
    // 13 blocks hold 6656.
    for (WozTrack& track : layout->tracks) {
        if (track.flux && static_cast<size_t>(track.bits) > track.bytes)
            return "FLUX chunk: a flux track of " + std::to_string(track.bits) +
                   " bytes is longer than its blocks";
        track.bytes = track.flux ? static_cast<size_t>(track.bits)
                                 : (static_cast<size_t>(track.bits) + 7) / 8;
    }
    // Only unused tracks at the end can go, because removing one in the middle would shift the
    // indexes. The map cannot name a dropped one, having been checked for tracks with bits.
    while (!layout->tracks.empty() && layout->tracks.back().bits == 0)
        layout->tracks.pop_back();
    if (chunks.meta) layout->title = MetaValue(data + chunks.meta, chunks.metaSize, "title");
    return "";
}

namespace {

// The bits a flux track reads as: each time between two flux changes, in 125 ns ticks, is as
// many bit cells as it is long, the last of them a 1. Appends to `out` from bit `*count`.
void FluxBits(const uint8_t* flux, size_t bytes, int bitTiming, std::vector<uint8_t>& out,
              int32_t* count) {
    uint32_t ticks = 0;
    for (size_t i = 0; i < bytes && *count < WozMaxTrackBits; i++) {
        ticks += flux[i];
        // A byte of 255 means that no change has come yet, so its ticks carry over to the next
        // byte. At timing 32, 255 followed by 1 is 256 ticks, or 8 cells: 00000001.
        if (flux[i] == 255) continue;
        // Rounds to the nearest cell: at timing 32, 100 ticks give 116 / 32 = 3 cells, read as
        // 001. A time too short to round up to a cell still counts as one, so that its change is
        // not lost.
        uint32_t cells = std::max<uint32_t>(1, (ticks + bitTiming / 2) / bitTiming);
        ticks = 0;
        // Only the 1 is stored; the 0 cells before it rely on out being zeroed by the caller. The
        // limit is tested at each cell, so out needs WozMaxTrackBits / 8 bytes and no more.
        for (uint32_t c = 1; c <= cells && *count < WozMaxTrackBits; c++, ++*count)
            if (c == cells) out[*count >> 3] |= static_cast<uint8_t>(0x80 >> (*count & 7));
    }
}

} // namespace

bool IsWozImage(const ImageHead& head) {
    return head.got >= 4 && std::memcmp(head.bytes, "WOZ", 3) == 0 &&
           (head.bytes[3] == '1' || head.bytes[3] == '2');
}

std::string WozFileProblem(platform::File& file) {
    std::vector<uint8_t> bytes;
    if (!ReadImageFile(file, &bytes)) return "cannot be read whole";
    WozLayout layout;
    std::string problem = ParseWoz(bytes.data(), bytes.size(), &layout);
    return problem.empty() ? "" : "damaged WOZ image: " + problem;
}

int SDrive::ReadWOZImage(Machine&, platform::File& file, const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadImageFile(file, &bytes)) return 1;
    WozLayout layout;
    // The file is checked in full before ReleaseImage, so a damaged one returns without touching
    // the image in the drive.
    if (!ParseWoz(bytes.data(), bytes.size(), &layout).empty()) return 1;
    // All streams share one stride, that of the widest track. A flux track gets the full 16384
    // bytes, as its bit count is known only after it is decoded.
    size_t stride = 0;
    for (const WozTrack& track : layout.tracks)
        stride = std::max(stride, track.flux ? WozMaxTrackBits / 8 : track.bytes);
    ReleaseImage();
    bool hasFlux = false;
    try {
        Bits.assign(layout.tracks.size() * stride, 0);
        TrackBits.assign(layout.tracks.size(), 0);
        for (size_t i = 0; i < layout.tracks.size(); i++) {
            const WozTrack& track = layout.tracks[i];
            if (track.flux) {
                // A fresh zeroed buffer for each flux track, as FluxBits only sets bits.
                // TrackBits[i] starts at 0 and ends as the number of cells decoded.
                std::vector<uint8_t> out(WozMaxTrackBits / 8, 0);
                FluxBits(bytes.data() + track.offset, track.bytes, layout.bitTiming, out,
                         &TrackBits[i]);
                std::memcpy(Bits.data() + i * stride, out.data(), (TrackBits[i] + 7) / 8);
                hasFlux = true;
            } else {
                std::memcpy(Bits.data() + i * stride, bytes.data() + track.offset, track.bytes);
                TrackBits[i] = track.bits;
            }
        }
        TrackMap.assign(layout.map.begin(), layout.map.end());
    } catch (const std::bad_alloc&) {
        // Memory may run out with only some of the tracks in place, so everything is released
        // before it is reported.
        ReleaseImage();
        return ReportNoMemoryFor(path);
    }
    TrackStride = static_cast<int32_t>(stride);
    // The count is that of a full drive, not of the streams in the file; TrackMap says which
    // stream, if any, lies under each quarter track. Stream lengths differ, so they stand in
    // TrackBits, with no common nibble length.
    TrackCount = DskMaxTracks;
    TrackLength = 0;
    ImageKind = WozImage;
    // One unit of 125 ns is an eighth of a microsecond, so the usual 32 is a cell of 4
    // microseconds.
    CellEighths = layout.bitTiming;
    BitPosition = 0;
    SkewRow = 2;
    Title = layout.title;
    // Flux timings are not rewritten from bits: a disk with flux tracks takes no writes.
    MarkedProtected = layout.writeProtected || hasFlux;
    // Moved only after the tracks have been copied out of it. WozFileContent needs the whole file
    // to put changed tracks back in their places.
    ImageFile = std::move(bytes);
    platform::Trace("WOZ image recognised\n");
    return 0;
}

std::vector<uint8_t> WozFileContent(const ImageCopy& copy, bool) {
    std::vector<uint8_t> file = copy.file;
    WozLayout layout;
    // The layout is not kept with the drive, so the offsets are found again from the kept file.
    if (!ParseWoz(file.data(), file.size(), &layout).empty()) return {};
    for (size_t i = 0; i < layout.tracks.size() && i < copy.trackBits.size(); i++) {
        const WozTrack& track = layout.tracks[i];
        // A track goes back only into the space it came from, which needs an equal bit count. Flux
        // tracks and tracks of another length keep the bytes the file already has.
        if (track.flux || track.bits != copy.trackBits[i]) continue;
        std::memcpy(file.data() + track.offset, copy.bits.data() + i * copy.trackStride,
                    track.bytes);
    }
    SetWozCrc(file);
    return file;
}

std::array<uint8_t, WozQuarterTracks> WholeTrackMap(int tracks) {
    std::array<uint8_t, WozQuarterTracks> map;
    map.fill(WozNoTrack);
    // Track t lies at quarter track 4t, so track 1 fills entries 3, 4 and 5, while 2 and 6 stay
    // blank. Track 0 has no entry before it, and tracks from 40 on fall outside the map.
    for (int t = 0; t < tracks && 4 * t < WozQuarterTracks; t++)
        for (int q = 4 * t - 1; q <= 4 * t + 1; q++)
            if (q >= 0 && q < WozQuarterTracks) map[q] = static_cast<uint8_t>(t);
    return map;
}

std::vector<uint8_t> BuildWoz(const WozDescription& description, const uint8_t* bits,
                              const std::vector<int32_t>& trackBits, int32_t stride) {
    // The track list has room for 160 entries; streams beyond that are left out.
    size_t tracks = std::min(trackBits.size(), size_t{WozQuarterTracks});
    size_t largest = 0;
    // Every track gets the blocks the longest one needs. For 51200 bits this is (6400 + 512) / 512
    // = 13; the rounding also leaves room for a last byte that is only partly used.
    for (size_t i = 0; i < tracks; i++)
        largest =
            std::max(largest, (static_cast<size_t>(trackBits[i]) / 8 + BlockBytes) / BlockBytes);
    // INFO's header and data run from 12 to 80, TMAP's to 248, and the TRKS header ends at 256.
    // The 160 entries of 8 bytes then end at 1536, exactly where block 3 begins.
    size_t trksStart = 256, dataStart = 3 * BlockBytes;
    size_t end = dataStart + tracks * largest * BlockBytes;
    std::vector<uint8_t> file(end, 0);
    const uint8_t header[8] = {'W', 'O', 'Z', '2', 0xFF, 0x0A, 0x0D, 0x0A};
    std::copy(header, header + 8, file.begin());
    PutChunk(file.data() + HeaderBytes, "INFO", InfoBytes);
    uint8_t* info = file.data() + HeaderBytes + 8;
    info[0] = 2;
    info[1] = 1;
    info[2] = description.writeProtected ? 1 : 0;
    // The creator field is 32 bytes padded with spaces, so the name is copied over them without
    // its terminator.
    std::memset(info + 5, ' ', 32);
    const char creator[] = "Tarvelin";
    std::copy(creator, creator + 8, info + 5);
    info[37] = 1;
    info[38] = static_cast<uint8_t>(description.bootFormat);
    info[39] = 32;
    Put16(info + 44, static_cast<uint32_t>(largest));
    PutChunk(file.data() + 80, "TMAP", WozQuarterTracks);
    std::copy(description.map.begin(), description.map.end(), file.begin() + 88);
    // The size takes in both the track list and the track data. A reader that steps over it lands
    // at the end of the last block, where META goes.
    PutChunk(file.data() + trksStart - 8, "TRKS", end - trksStart);
    for (size_t i = 0; i < tracks; i++) {
        uint8_t* entry = file.data() + trksStart + 8 * i;
        // Blocks are counted from the start of the file. With 13 blocks a track, the tracks begin
        // at 3, 16 and 29.
        size_t block = 3 + i * largest;
        Put16(entry, static_cast<uint32_t>(block));
        Put16(entry + 2, static_cast<uint32_t>(largest));
        Put32(entry + 4, static_cast<uint32_t>(trackBits[i]));
        std::memcpy(file.data() + block * BlockBytes, bits + i * stride,
                    (static_cast<size_t>(trackBits[i]) + 7) / 8);
    }
    if (!description.meta.empty()) {
        size_t at = file.size();
        // Resizing may move the file's storage, so pointers taken earlier, such as info, must not
        // be used from here on.
        file.resize(at + 8 + description.meta.size());
        PutChunk(file.data() + at, "META", description.meta.size());
        std::memcpy(file.data() + at + 8, description.meta.data(), description.meta.size());
    }
    SetWozCrc(file);
    return file;
}
