// The disk image kinds, one row each: how a file of the kind is recognised, read into a drive
// and written back. A new kind is its own file (recogniser, reader, writer) and one row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <vector>

#include "cards/disk_ii/disk.h"

struct ImageCopy;

struct ImageKindRow {
    int32_t kind;                         // the drive's ImageKind while it holds such an image
    bool (*recognised)(int64_t size);     // whether a file of this size is of the kind
    int64_t (*fileBytes)(int32_t tracks); // the file size of an image of `tracks` tracks
    int (SDrive::*read)(Machine& m, platform::File& file, const std::string& path);
    // The bytes of the image file that holds the copy (with the writer's trace lines when
    // `trace`).
    std::vector<uint8_t> (*fileContent)(const ImageCopy& copy, bool trace);
};

// In the order the loader tries them.
extern const ImageKindRow ImageKinds[];
extern const size_t ImageKindCount;

// The row of a kind, or null (NoImage).
const ImageKindRow* FindImageKind(int32_t kind);

// Reads the file at path into the drive with the reader of the first kind that recognises
// its size: that reader's result, or 1 when no kind does.
int ReadImageOfItsKind(Machine& m, SDrive& drive, platform::File& file, const std::string& path);

// The recognisers and sizes of the kinds, in their own files.
bool IsDskImageSize(int64_t size);
int64_t DskImageBytes(int32_t tracks);
std::vector<uint8_t> DskFileContent(const ImageCopy& copy, bool trace);
// The standard nibble tracks of the sectors a DSK image in the drive holds now.
std::vector<uint8_t> DskTrackNibbles(const SDrive& drive);
bool IsNibImageSize(int64_t size);
int64_t NibImageFileBytes(int32_t tracks);
std::vector<uint8_t> NibFileContent(const ImageCopy& copy, bool trace);
