/*
 * Converts integers to and from little-endian bytes by shifting, so the host's byte order plays no
 * part. Writers append to a byte vector; the wider file readers are built on ReadInt8, one byte at
 * a time. StateReader does the same over bytes in memory, with a flag that stays cleared after a
 * failure.
 */
#include "core/session/field_io.h"

#include <cstring>

namespace {

template <typename T> void WriteLittleEndian(SessionBytes& out, T value) {
    for (size_t i = 0; i < sizeof(T); i++)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

template <typename T> void ReadLittleEndian(platform::File* file, T* out) {
    T value = 0;
    for (size_t i = 0; i < sizeof(T); i++) {
        uint8_t byte = 0;
        // A missing byte counts as zero and the caller is not told: a 32-bit field with only 0x34
        // 0x12 left reads as 0x1234. Callers have to check the bytes left or the position
        // themselves.
        if (ReadInt8(file, &byte) != 1) byte = 0;
        // Widened to T before the shift, since shifting an int by 32 or more is undefined.
        value |= static_cast<T>(static_cast<T>(byte) << (8 * i));
    }
    *out = value;
}

} // namespace

void WriteInt8(SessionBytes& out, uint8_t value) {
    out.push_back(value);
}

void WriteInt16(SessionBytes& out, uint16_t value) {
    WriteLittleEndian(out, value);
}

void WriteInt32(SessionBytes& out, uint32_t value) {
    WriteLittleEndian(out, value);
}

void WriteInt64(SessionBytes& out, uint64_t value) {
    WriteLittleEndian(out, value);
}

void WriteBytes(SessionBytes& out, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

void WriteString(SessionBytes& out, const char* text) {
    WriteBytes(out, text, std::strlen(text) + 1);
}

void WriteInt32At(SessionBytes& out, size_t pos, uint32_t value) {
    // Overwrites without growing the vector, so all four bytes must already exist.
    for (size_t i = 0; i < 4; i++)
        out[pos + i] = static_cast<uint8_t>(value >> (8 * i));
}

int ReadInt8(platform::File* file, uint8_t* out) {
    return static_cast<int>(file->Read(out, 1));
}

int ReadInt16(platform::File* file, uint16_t* out) {
    ReadLittleEndian(file, out);
    return 0;
}

int ReadInt32(platform::File* file, uint32_t* out) {
    ReadLittleEndian(file, out);
    return 0;
}

int ReadInt64(platform::File* file, uint64_t* out) {
    ReadLittleEndian(file, out);
    return 0;
}

int ReadString(platform::File* file, char* buffer, int len) {
    int count = 0;
    uint8_t byte = 0;
    while (ReadInt8(file, &byte) == 1 && byte != 0) {
        if (count < len) buffer[count] = static_cast<char>(byte);
        count++;
    }
    // With len 4, "abcdef" stores four letters and counts six; the NUL then replaces the fourth,
    // leaving "abc".
    if (len > 0) buffer[count < len ? count : len - 1] = '\0';
    return 0;
}

uint64_t StateReader::Get(int bytes) {
    uint64_t value = 0;
    // A field that does not fit moves nothing: at stays put and the result is 0. At most 8 bytes
    // fit in the value.
    if (!Left(static_cast<size_t>(bytes))) ok = false;
    for (int i = 0; ok && i < bytes; i++)
        value |= uint64_t{in[at++]} << (8 * i);
    return value;
}

bool StateReader::Take(void* out, size_t n) {
    if (!Left(n)) return ok = false;
    std::memcpy(out, in.data() + at, n);
    at += n;
    return true;
}
