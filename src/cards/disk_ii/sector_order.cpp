#include "cards/disk_ii/sector_order.h"

#include <cctype>

#include "cards/disk_ii/disk.h"

namespace {

constexpr int32_t DosOrder = 0, ProdosOrder = 1;

bool NameEndsWith(const std::string& path, const char* extension) {
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
    std::string found = path.substr(dot);
    for (char& c : found)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return found == extension;
}

// Where 256-byte half `half` of ProDOS block `block` lies in a file of order `order`: the
// block's sectors in ProDOS order are physical sectors, stored at that order's file sector.
int64_t BlockHalfOffset(int block, int half, int32_t order) {
    int prodosSector = 2 * (block % 8) + half;
    int physical = 0;
    while (SkewArray[ProdosOrder][physical] != prodosSector)
        physical++;
    return int64_t{block / 8} * DskTrackBytes + SkewArray[order][physical] * 256;
}

// A ProDOS volume directory key block at block 2: no previous block, a volume header of
// storage type $F with a valid name, entries of 39 bytes, 13 to a block.
bool VolumeDirectoryAtBlock2(const uint8_t* bytes, int32_t order) {
    const uint8_t* first = bytes + BlockHalfOffset(2, 0, order);
    if (first[0] != 0 || first[1] != 0 || first[4] >> 4 != 0xF) return false;
    int length = first[4] & 0x0F;
    if (length == 0) return false;
    for (int i = 0; i < length; i++) {
        uint8_t c = first[5 + i];
        if (!std::isupper(c) && !std::isdigit(c) && c != '.') return false;
    }
    return first[0x23] == 0x27 && first[0x24] == 0x0D;
}

// A DOS 3.3 volume table of contents at track 17, sector 0 (the same file sector in both
// orders): a catalog track on the disk, 122 track/sector pairs a list, 16 sectors of 256
// bytes a track.
bool DosCatalogAtTrack17(const uint8_t* bytes, int64_t size) {
    const uint8_t* vtoc = bytes + 17 * DskTrackBytes;
    return vtoc[1] != 0 && vtoc[1] < size / DskTrackBytes && vtoc[0x27] == 122 &&
           vtoc[0x35] == 16 && vtoc[0x36] == 0 && vtoc[0x37] == 1;
}

// Where DOS 3.3 sector `sector` of track `track` lies in a file of order `order`: the DOS
// sector is a physical sector, stored at that order's file sector.
int64_t DosSectorOffset(int track, int sector, int32_t order) {
    int physical = 0;
    while (SkewArray[DosOrder][physical] != sector)
        physical++;
    return int64_t{track} * DskTrackBytes + SkewArray[order][physical] * 256;
}

// The catalog as DOS writes it, read in `order`: from the VTOC's first catalog sector, each
// sector links to the next lower one of its track, and sector 1 ends the chain.
bool CatalogChainHolds(const uint8_t* bytes, int64_t size, int32_t order) {
    const uint8_t* vtoc = bytes + 17 * DskTrackBytes;
    int track = vtoc[1], sector = vtoc[2];
    if (track >= size / DskTrackBytes || sector < 1 || sector > 15) return false;
    for (; sector >= 1; sector--) {
        const uint8_t* link = bytes + DosSectorOffset(track, sector, order);
        bool last = sector == 1;
        if (link[1] != (last ? 0 : track) || link[2] != (last ? 0 : sector - 1)) return false;
    }
    return true;
}

} // namespace

int32_t DskSectorOrder(const std::string& path, const uint8_t* bytes, int64_t size,
                       int32_t setting) {
    if (NameEndsWith(path, ".po")) return ProdosOrder;
    if (NameEndsWith(path, ".do")) return DosOrder;
    if (size >= 18 * DskTrackBytes) {
        bool dosCatalog = DosCatalogAtTrack17(bytes, size);
        // A DOS catalog decides by the order its chain holds in; else a ProDOS volume by the
        // order its directory is found in.
        bool (*found)(const uint8_t*, int64_t, int32_t) =
            dosCatalog ? CatalogChainHolds : [](const uint8_t* b, int64_t, int32_t order) {
                return VolumeDirectoryAtBlock2(b, order);
            };
        bool prodos = found(bytes, size, ProdosOrder);
        bool dos = found(bytes, size, DosOrder);
        if (prodos != dos) return prodos ? ProdosOrder : DosOrder;
    }
    return setting == ProdosOrder ? ProdosOrder : DosOrder;
}
