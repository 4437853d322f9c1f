// Layout constants of the frozen-session file shared by the writer and the reader.
#pragma once

#include <cstdint>

#include "core/platform/files.h"

namespace session_format {

constexpr uint8_t kHeaderKind = 0, kHeaderVersion = 0;
constexpr uint8_t kEndKind = 0, kEndVersion = 0xFF;
// The machine chunk; that of earlier builds (kEarlierMachineVersion) also held the language
// card's state, now the card's own.
constexpr uint8_t kMachineKind = 1, kMachineVersion = 0x12, kEarlierMachineVersion = 0x11;
// The Disk II's state in the sessions of earlier builds, now the card's own state in the cards
// chunk: its drives (kDiskKind), and what each drive last saw of its image's file (kFilesKind).
// Read for the card named kEarlierDiskCard (slot 6's, else the first), never written.
constexpr uint8_t kDiskKind = 2, kDiskVersion = 1;
constexpr uint8_t kFilesKind = 3, kFilesVersion = 0;
constexpr const char* kEarlierDiskCard = "disk-ii";
constexpr uint8_t kCardsKind = 4, kCardsVersion = 1;

constexpr uint8_t kHeaderMarker = 0x11;
// Sessions of this format end each chunk's body with a CRC-32 of the chunk (kChunkCheck bytes,
// counted in its length); those of the earlier format (and a file without a header) have none
// and are checked by their sizes alone.
constexpr uint32_t kFormatVersion = 0x00000102;
constexpr uint32_t kEarlierFormatVersion = 0x00000101;
constexpr int64_t kChunkCheck = 4;
constexpr uint8_t kDiskSlot = 6;

// The language card's state in the earlier machine chunk: the card of slot 0 gets it
// (LoadEarlierChunk with kMachineKind, kEarlierMachineVersion) as $D000-$FFFF as the processor
// read it, the card's 16 KiB and its switch word.
constexpr int64_t kLanguageCardRam = 16384;

constexpr int64_t kChunkHead = 6;       // kind, version, length
constexpr int64_t kMachineBody = 81947; // registers, counters, memory, ROM, video switches
constexpr int64_t kEarlierMachineBody = kMachineBody + kLanguageCardRam + 4;

// Above the most a freeze writes (two drives of 255 tracks of 6656 nibbles and 100 list entries
// of the longest path each: 4.2 MB), so that a longer file is no session and is never read.
constexpr int64_t kMaxSessionBytes = 8 << 20;
constexpr int64_t kMaxCardName = 64; // with the NUL
constexpr uint8_t kNoExpansionOwner = 0xFF;

// Whether n more bytes lie between the file's position and end.
inline bool BytesLeft(platform::File* file, int64_t end, int64_t n) {
    int64_t at = file->Position();
    return at >= 0 && end - at >= n;
}

} // namespace session_format
