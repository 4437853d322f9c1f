// Writing a drive's image back to its file: crash-safe, never over changes that are not the
// drive's own, and never to a file that cannot be written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cards/disk_ii/disk.h"
#include "core/machine/file_writer.h"

// A copy of the image in a drive and the file it goes to.
struct ImageCopy {
    SDrive* drive = nullptr; // whose Seen a successful write-back renews
    std::string path;
    int32_t kind = 0;
    int32_t trackCount = 0;
    int32_t trackLength = 0;
    int32_t skewRow = 0;
    // The drive's tracks as bit streams (SDrive::Bits, TrackBits and TrackStride).
    std::vector<uint8_t> bits;
    std::vector<int32_t> trackBits;
    int32_t trackStride = 0;
    std::vector<uint8_t> file; // SDrive::ImageFile
};

// The copy of the image in the drive (which must hold one), bound for path; made in `buffer`,
// whose memory an earlier copy may have left ready.
ImageCopy CopyImage(SDrive& drive, const std::string& path, std::vector<uint8_t> buffer = {});

// The bytes of the image file that holds the copy, as its kind's writer writes them (with its
// trace lines when forWrite).
std::vector<uint8_t> ImageFileContent(const ImageCopy& copy, bool forWrite);

// Digest of a file content; ReadWholeFile gives false when the file cannot be read whole (it
// reads only a regular file, of at most MaxImageFileBytes).
uint64_t ContentDigest(const std::vector<uint8_t>& content);
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* content);
// What is seen of the file at path that holds `content` (nothing when it is not there), and of
// the file as it is now (its whole content read: nothing when it cannot be read whole).
FileSeen SeenOf(const std::string& path, const std::vector<uint8_t>& content);
FileSeen LookAtFile(const std::string& path, std::vector<uint8_t>* content);

// Writes the copy over its file. The file must still be a disk image of the copy's kind and
// size, or have gone (it is made again) or been cut short. When it no longer holds the content
// the drive last saw, that content is first kept as NAME.N.bak (the next free N). Nothing is
// written when the file already holds the copy. 0: the file holds the copy; 1: not written,
// traced, the file as it was, and the copy written beside it as NAME.recovered when it can be.
// What the user is told (a failure, where the copy went, a backup kept, a file made again) is
// added to `alerts`, to wait for ShowDiskWriteAlerts: the writer thread must never wait
// for a dialog while the window thread may be waiting for it.
int WriteBackImage(const ImageCopy& copy, std::vector<DiskAlert>& alerts);

// The file a content goes to, by the rules of WriteBackImage: what was last seen of it (renewed
// by a write), the largest file of its kind, and whether a file of the content's size there is
// still of its kind.
struct FileWrite {
    std::string path;
    FileSeen* seen;
    int64_t maxBytes;
    std::function<bool(const std::string& path)> sameKind;
};
// WriteBackImage's write of a content that is not a drive's image.
int WriteBackFile(const FileWrite& write, const std::vector<uint8_t>& content,
                  std::vector<DiskAlert>& alerts);
