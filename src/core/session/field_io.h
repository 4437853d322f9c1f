// Little-endian fields of the frozen-session file, one byte per file call whatever the host.
#pragma once

#include <cstdint>

#include "core/platform/files.h"

// The one-byte functions return the file's count (1 when moved, 0 at the end, -1 on an error).
int WriteInt8(platform::File* file, uint8_t value);
int ReadInt8(platform::File* file, uint8_t* out);

// The wider functions return 0. A value cut by the end of the file gets zeros for the missing
// bytes.
int WriteInt16(platform::File* file, uint16_t value);
int ReadInt16(platform::File* file, uint16_t* out);
int WriteInt32(platform::File* file, uint32_t value);
int ReadInt32(platform::File* file, uint32_t* out);
int WriteInt64(platform::File* file, uint64_t value);
int ReadInt64(platform::File* file, uint64_t* out);

// Writes the text with its NUL in one write.
int WriteString(platform::File* file, const char* text);
// Reads up to and including the first NUL (or to the end of the file); stores the leading bytes
// in buffer while they fit, the last slot always ending the text. len 0 only skips the text.
int ReadString(platform::File* file, char* buffer, int len);

// Writes value at pos .. pos+3, leaving the file's position where it was.
int WriteInt32At(platform::File* file, int64_t pos, uint32_t value);
