// The chunks of a frozen session: kind, version, a 32-bit length and the body; the file ends
// with the end mark (kEndKind, kEndVersion). In a session of the current format each body ends
// with the CRC-32 of the chunk's head and the rest of its body.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/files.h"
#include "core/session/field_io.h"

// Starts a chunk; returns where it begins, for EndChunk.
size_t BeginChunk(SessionBytes& out, uint8_t kind, uint8_t version);
// Ends the chunk begun at start: its length and its CRC.
void EndChunk(SessionBytes& out, size_t start);
void WriteEndMark(SessionBytes& out);

// Computes again the CRC of every chunk of a session of the current format: for tools that edit
// a session's bytes on purpose (the tests and the fuzz targets).
void SealChunks(SessionBytes& bytes);

// A whole chunk found in the file: its place (1 for the first) and its body, the CRC left out.
struct ChunkAt {
    int number;
    uint8_t kind, version;
    int64_t body, end;
};

// "chunk 3 (the disk drives)"
std::string ChunkName(const ChunkAt& chunk);

// The chunks of the file up to its end mark, each whole and its CRC checked. Empty refusal when
// they are; else why not ("it is cut short at byte N, in chunk 3 (the disk drives)", "its chunk
// 2 (the machine state) is damaged").
std::string ListChunks(platform::File* file, std::vector<ChunkAt>& chunks);
