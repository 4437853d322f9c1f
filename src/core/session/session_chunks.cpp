/*
 * Builds session chunks in memory and checks those of a file. A writer calls BeginChunk, appends
 * the body, then calls EndChunk with the offset it got, and closes the session with WriteEndMark.
 * ListChunks goes the other way, stepping from head to head by the stored lengths and checking
 * sizes and CRCs, so that its caller gets the bounds of bodies already verified.
 */
#include "core/session/session_chunks.h"

#include <vector>

#include "core/platform/crc32.h"
#include "core/platform/trace.h"
#include "core/session/session_format.h"

using namespace session_format;

namespace {

// The top byte is widened before its shift, since 0x80 or more would not fit a signed int there.
uint32_t Little32(const uint8_t* at) {
    return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24;
}

} // namespace

size_t BeginChunk(SessionBytes& out, uint8_t kind, uint8_t version) {
    size_t start = out.size();
    WriteInt8(out, kind);
    WriteInt8(out, version);
    WriteInt32(out, 0);
    return start;
}

// The length is patched first because the CRC covers the head too, and it already counts the four
// CRC bytes still to come. A 10-byte body begun at 0 gets length 16 + 4 - 6 = 14, and a CRC over
// 16 bytes.
void EndChunk(SessionBytes& out, size_t start) {
    size_t bodyAt = start + kChunkHead;
    WriteInt32At(out, start + 2, static_cast<uint32_t>(out.size() + kChunkCheck - bodyAt));
    WriteInt32(out, Crc32(out.data() + start, out.size() - start));
}

void WriteEndMark(SessionBytes& out) {
    WriteInt8(out, kEndKind);
    WriteInt8(out, kEndVersion);
}

// Trusts the stored lengths and rewrites just the CRCs: it stops at the end mark, at a partial
// head or at a length past the end, and steps over chunks too small for a CRC.
void SealChunks(SessionBytes& bytes) {
    size_t at = 0;
    while (bytes.size() - at >= kChunkHead &&
           !(bytes[at] == kEndKind && bytes[at + 1] == kEndVersion)) {
        size_t end = at + kChunkHead + Little32(&bytes[at + 2]);
        if (end > bytes.size()) return;
        if (end - at >= kChunkHead + kChunkCheck)
            WriteInt32At(bytes, end - kChunkCheck, Crc32(&bytes[at], end - kChunkCheck - at));
        at = end;
    }
}

std::string ChunkName(const ChunkAt& chunk) {
    std::string what;
    switch (chunk.kind) {
    case kHeaderKind:
        what = chunk.version == kHeaderVersion ? "the header" : "of an unknown kind";
        break;
    case kMachineKind: what = "the machine state"; break;
    case kDiskKind: what = "the disk drives"; break;
    case kFilesKind: what = "what the drives saw of their image files"; break;
    case kCardsKind: what = "the cards"; break;
    default: what = "of an unknown kind"; break;
    }
    return "chunk " + std::to_string(chunk.number) + " (" + what + ")";
}

namespace {

// The header's body: its text, marker and format version; false when it is not one of ours.
bool ReadHeader(platform::File* file, int64_t end, uint32_t* format) {
    // Starts nonzero so that an empty body does not pass for a text with its NUL.
    uint8_t byte = 1;
    while (BytesLeft(file, end, 1) && ReadInt8(file, &byte) == 1 && byte != 0) {}
    uint8_t marker = 0;
    if (byte != 0 || !BytesLeft(file, end, 1 + 4) || ReadInt8(file, &marker) != 1 ||
        marker != kHeaderMarker)
        return false;
    ReadInt32(file, format);
    platform::Trace("Session format version %0X\n", *format);
    return true;
}

std::string CutShort(int64_t size, const std::string& where) {
    return "it is cut short at byte " + std::to_string(size) + ", " + where;
}

std::string Damaged(const ChunkAt& chunk) {
    return "its " + ChunkName(chunk) + " is damaged";
}

} // namespace

std::string ListChunks(platform::File* file, std::vector<ChunkAt>& chunks) {
    chunks.clear();
    bool sealed = false; // until a header says otherwise
    const int64_t size = file->Size();
    int64_t at = 0;
    for (int number = 1;; number++) {
        uint8_t head[kChunkHead] = {};
        file->Seek(at);
        int64_t got = file->Read(head, sizeof head);
        if (got < 0) return "it cannot be read";
        // Tested before the short-head checks, as the mark is two bytes and may be the last thing
        // in the file.
        if (got >= 2 && head[0] == kEndKind && head[1] == kEndVersion) return "";
        ChunkAt chunk{number, head[0], head[1], at + kChunkHead, 0};
        if (got < 2) return CutShort(size, "before its end mark");
        if (got < kChunkHead) return CutShort(size, "in " + ChunkName(chunk));
        int64_t end = chunk.body + Little32(head + 2);
        // This bound also keeps the buffer allocated below within the file's size.
        if (end > size) return CutShort(size, "in " + ChunkName(chunk));
        chunk.end = end;
        bool newer = false;
        if (chunk.kind == kHeaderKind && chunk.version == kHeaderVersion) {
            uint32_t format = 0;
            if (!ReadHeader(file, end, &format)) return Damaged(chunk);
            // Later formats keep the CRCs: a newer one is told apart from a damaged header.
            sealed = format >= kFormatVersion;
            newer = format > kFormatVersion;
            if (format != kFormatVersion && format != kEarlierFormatVersion && !newer)
                return Damaged(chunk);
        }
        // A header sets sealed before this test, so its own CRC is checked as well as those of the
        // chunks after it.
        if (sealed) {
            if (end - chunk.body < kChunkCheck) return Damaged(chunk);
            std::vector<uint8_t> bytes(static_cast<size_t>(end - at));
            if (file->ReadAt(at, bytes.data(), bytes.size()) != static_cast<int64_t>(bytes.size()))
                return "it cannot be read";
            size_t checked = bytes.size() - kChunkCheck;
            if (Crc32(bytes.data(), checked) != Little32(bytes.data() + checked))
                return Damaged(chunk);
            // The caller's end leaves out the CRC, while the walk goes on from the full end.
            chunk.end = end - kChunkCheck;
        }
        if (newer) return "it was written by a newer version of the program";
        chunks.push_back(chunk);
        at = end;
    }
}
