/*
 * Moves integers and texts between memory and the session file in a byte order that does not
 * depend on the host. Wider integers pass through two templates that call the one-byte functions,
 * lowest byte first. WriteInt32At builds the same order itself, because it writes away from the
 * current position.
 */
#include "core/session/field_io.h"

#include <cstring>

namespace {

// 0x1234 goes out as 0x34, then 0x12.
template <typename T> void WriteLittleEndian(platform::File* file, T value) {
    for (size_t i = 0; i < sizeof(T); i++)
        WriteInt8(file, static_cast<uint8_t>(value >> (8 * i)));
}

template <typename T> void ReadLittleEndian(platform::File* file, T* out) {
    T value = 0;
    for (size_t i = 0; i < sizeof(T); i++) {
        uint8_t byte = 0;
        // A file that ends after 0x34 therefore gives 0x0034, and the caller is not told; callers
        // that care test BytesLeft first.
        if (ReadInt8(file, &byte) != 1) byte = 0;
        // The byte is widened to T before the shift, since shifting a promoted int by 32 or more
        // is undefined.
        value |= static_cast<T>(static_cast<T>(byte) << (8 * i));
    }
    *out = value;
}

} // namespace

int WriteInt8(platform::File* file, uint8_t value) {
    return static_cast<int>(file->Write(&value, 1));
}

int ReadInt8(platform::File* file, uint8_t* out) {
    return static_cast<int>(file->Read(out, 1));
}

int WriteInt16(platform::File* file, uint16_t value) {
    WriteLittleEndian(file, value);
    return 0;
}

int ReadInt16(platform::File* file, uint16_t* out) {
    ReadLittleEndian(file, out);
    return 0;
}

int WriteInt32(platform::File* file, uint32_t value) {
    WriteLittleEndian(file, value);
    return 0;
}

int ReadInt32(platform::File* file, uint32_t* out) {
    ReadLittleEndian(file, out);
    return 0;
}

int WriteInt64(platform::File* file, uint64_t value) {
    WriteLittleEndian(file, value);
    return 0;
}

int ReadInt64(platform::File* file, uint64_t* out) {
    ReadLittleEndian(file, out);
    return 0;
}

int WriteString(platform::File* file, const char* text) {
    file->Write(text, std::strlen(text) + 1);
    return 0;
}

int ReadString(platform::File* file, char* buffer, int len) {
    int count = 0;
    uint8_t byte = 0;
    while (ReadInt8(file, &byte) == 1 && byte != 0) {
        // The count runs on past len so that the rest of the text is still consumed.
        if (count < len) buffer[count] = static_cast<char>(byte);
        count++;
    }
    // With len 4, "abcdef" is stored as "abc".
    if (len > 0) buffer[count < len ? count : len - 1] = '\0';
    return 0;
}

int WriteInt32At(platform::File* file, int64_t pos, uint32_t value) {
    uint8_t bytes[4];
    for (int i = 0; i < 4; i++)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    file->WriteAt(pos, bytes, sizeof bytes);
    return 0;
}
