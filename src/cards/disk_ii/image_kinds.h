// The disk image kinds, one row each: how a file of the kind is recognised, read into a drive
// and written back. A new kind is its own file (recogniser, reader, writer) and one row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <vector>

#include "cards/disk_ii/disk.h"

struct ImageCopy;

// What a recogniser sees of a file: its size and its first bytes.
struct ImageHead {
    int64_t size = 0;
    uint8_t bytes[64] = {};
    size_t got = 0; // bytes read into `bytes`
};

struct ImageKindRow {
    int32_t kind; // the drive's ImageKind while it holds such an image
    const char* name;
    const char* names; // the file names of the kind, for --help and the README
    bool (*recognised)(const ImageHead& head);
    // Why a file of the kind cannot be loaded (empty when it can), for kinds whose content is
    // checked before it is read; null when the size says it all.
    std::string (*problem)(platform::File& file);
    int (SDrive::*read)(Machine& m, platform::File& file, const std::string& path);
    // The bytes of the image file that holds the copy (with the writer's trace lines when
    // `trace`).
    std::vector<uint8_t> (*fileContent)(const ImageCopy& copy, bool trace);
};

// In the order the loader tries them.
extern const ImageKindRow ImageKinds[];
extern const size_t ImageKindCount;

// The kinds' names as a list for a sentence: "WOZ, 2MG, D13, DSK or NIB".
std::string ImageKindNames();
// The table for --help: a line for each kind, its name and its files.
std::string ImageKindsHelp();

// The row of a kind, or null (NoImage).
const ImageKindRow* FindImageKind(int32_t kind);

// The first row that recognises the file (read from its start), or null.
const ImageKindRow* RowOfFile(platform::File& file);

// Reads the file at path into the drive with the reader of the first kind that recognises
// it: that reader's result, or 1 when no kind does.
int ReadImageOfItsKind(Machine& m, SDrive& drive, platform::File& file, const std::string& path);

// The recognisers of the kinds, in their own files.
bool IsDskImageSize(const ImageHead& head);
std::vector<uint8_t> DskFileContent(const ImageCopy& copy, bool trace);
// The standard nibble tracks of the sectors a DSK image in the drive holds now.
std::vector<uint8_t> DskTrackNibbles(const SDrive& drive);
bool IsNibImageSize(const ImageHead& head);
std::vector<uint8_t> NibFileContent(const ImageCopy& copy, bool trace);
bool IsWozImage(const ImageHead& head);
std::string WozFileProblem(platform::File& file);
std::vector<uint8_t> WozFileContent(const ImageCopy& copy, bool trace);
bool IsD13ImageSize(const ImageHead& head);
std::vector<uint8_t> D13FileContent(const ImageCopy& copy, bool trace);
bool Is2MGImage(const ImageHead& head);
std::string TwoMgFileProblem(platform::File& file);
std::vector<uint8_t> TwoMgFileContent(const ImageCopy& copy, bool trace);
