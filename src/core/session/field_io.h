// Little-endian fields of the frozen-session file, whatever the host: written into the session's
// bytes in memory, read from the file one byte per file call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/platform/files.h"

using SessionBytes = std::vector<uint8_t>;

void WriteInt8(SessionBytes& out, uint8_t value);
void WriteInt16(SessionBytes& out, uint16_t value);
void WriteInt32(SessionBytes& out, uint32_t value);
void WriteInt64(SessionBytes& out, uint64_t value);
void WriteBytes(SessionBytes& out, const void* data, size_t size);
// The text with its NUL.
void WriteString(SessionBytes& out, const char* text);
// Puts value at pos .. pos+3 of what is written already.
void WriteInt32At(SessionBytes& out, size_t pos, uint32_t value);

// The one-byte reader returns the file's count (1 when moved, 0 at the end, -1 on an error).
int ReadInt8(platform::File* file, uint8_t* out);

// The wider readers return 0. A value cut by the end of the file gets zeros for the missing
// bytes.
int ReadInt16(platform::File* file, uint16_t* out);
int ReadInt32(platform::File* file, uint32_t* out);
int ReadInt64(platform::File* file, uint64_t* out);

// Reads up to and including the first NUL (or to the end of the file); stores the leading bytes
// in buffer while they fit, the last slot always ending the text. len 0 only skips the text.
int ReadString(platform::File* file, char* buffer, int len);

// A card's state in a session, read field by field from its bytes: a field cut by the end
// clears ok and reads as zeros, and every read after it too.
struct StateReader {
    const std::vector<uint8_t>& in;
    size_t at = 0;
    bool ok = true;
    // Whether n more bytes are there (false once a read failed).
    bool Left(size_t n) const { return ok && in.size() - at >= n; }
    uint64_t Get(int bytes);
    // Copies n bytes out; false when they are not all there.
    bool Take(void* out, size_t n);
    bool AtEnd() const { return ok && at == in.size(); }
};
