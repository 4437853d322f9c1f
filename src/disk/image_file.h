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

// Writes `size` bytes at the start of the file in one positioned write: 0 when all were
// written, else 1.
int WriteImageBytes(platform::File& file, const uint8_t* buffer, int64_t size);
