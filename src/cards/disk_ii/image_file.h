// Whole-image transfers between a disk image file and memory, and the size rules of the kinds.
#pragma once

#include <cstdint>

namespace platform {
class File;
}

// The image kind that a file of this size holds (NoImage, or the kind of the first row of the
// image kinds table that recognises it).
int32_t ImageKindOfSize(int64_t size);

// Reads `size` bytes from the start of the file; false, with a trace line, when fewer came.
bool ReadImageBytes(platform::File& file, uint8_t* buffer, int64_t size);

// The DSK file bytes (trackCount x 4096) of a track image, as a write-back writes them; a
// write traces each track it decodes and the faults it meets.
void DecodeDskImage(const uint8_t* nibbles, int32_t trackCount, int32_t trackLength,
                    int32_t skewRow, uint8_t* bytes, bool traceTracks);
