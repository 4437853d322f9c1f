// Whole-image transfers between a disk image file and memory, and the size rules of the kinds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class File;
}

// An image that memory cannot hold: the user is told (an alert naming the file); gives 1, the
// failure of a read.
int ReportNoMemoryFor(const std::string& path);

// The longest image file of any kind: longer ones are refused before anything is read.
extern const int64_t MaxImageFileBytes;

// Opens the file at path to read it as a disk image, never waiting on it: empty when it is open
// and a regular file of a size that an image kind has, else why not (the bound named when it is
// too long).
std::string OpenImageFile(platform::File& file, const std::string& path);
// Why the file at path is not a disk image to read (empty when it is one).
std::string ImageFileProblem(const std::string& path);

// The image kind that the file holds, from its first bytes and its size (NoImage, or the kind
// of the first row of the image kinds table that recognises it); of the file at path.
int32_t ImageKindOfFile(platform::File& file);
int32_t ImageKindOfPath(const std::string& path);

// Reads `size` bytes from the start of the file; false, with a trace line, when fewer came.
bool ReadImageBytes(platform::File& file, uint8_t* buffer, int64_t size);
// The whole file (at most MaxImageFileBytes); false, with a trace line, when it cannot be read
// whole or memory ran out.
bool ReadImageFile(platform::File& file, std::vector<uint8_t>* bytes);

// The DSK file bytes (trackCount x 4096) of a track image, as a write-back writes them; a
// write traces each track it decodes and the faults it meets.
void DecodeDskImage(const uint8_t* nibbles, int32_t trackCount, int32_t trackLength,
                    int32_t skewRow, uint8_t* bytes, bool traceTracks);
