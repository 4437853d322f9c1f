/*
 * Opens disk image files, decides whether they can be loaded, and copies their bytes into memory.
 * OpenImageFile is the full check: the size bound first, then the table of kinds, then the content
 * check of the row found, if it has one. ImageKindOfPath stops at recognising the kind and skips
 * that content check.
 */
#include "cards/disk_ii/image_file.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>

#include <new>

#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/image_kinds.h"
#include "core/platform/alert.h"
#include "core/platform/files.h"
#include "core/platform/trace.h"

bool ReadImageBytes(platform::File& file, uint8_t* buffer, int64_t size) {
    // A failed read gives a negative count, which differs from the size just as a short one does;
    // the trace shows it as 0.
    int64_t got = file.ReadAt(0, buffer, static_cast<size_t>(size));
    if (got == size) return true;
    platform::Trace("Disk image read short: %" PRId64 " of %" PRId64 " bytes\n", got < 0 ? 0 : got,
                    size);
    return false;
}

int ReportNoMemoryFor(const std::string& path) {
    platform::Trace("no memory for the image\n");
    platform::ShowAlert("Disk", "There is not enough memory to load the disk image " + path + ".",
                        "OK");
    return 1;
}

bool ReadImageFile(platform::File& file, std::vector<uint8_t>* bytes) {
    int64_t size = file.Size();
    // Tested before the cast below, where a negative size would turn into a huge allocation. A
    // file of exactly 8388608 bytes still passes.
    if (size < 0 || size > MaxImageFileBytes) return false;
    try {
        bytes->assign(static_cast<size_t>(size), 0);
    } catch (const std::bad_alloc&) { return false; }
    return ReadImageBytes(file, bytes->data(), size);
}

// A WOZ file of a disk with long or flux tracks is the largest a Disk II takes.
const int64_t MaxImageFileBytes = int64_t{8} << 20;

int32_t ImageKindOfPath(const std::string& path) {
    platform::File file;
    return file.OpenToRead(path, MaxImageFileBytes).empty() ? ImageKindOfFile(file) : NoImage;
}

std::string OpenImageFile(platform::File& file, const std::string& path) {
    std::string problem = file.OpenToRead(path, MaxImageFileBytes);
    // errno means something only after a failed open, so the problem is tested first, and errno is
    // read before other calls can change it.
    if (!problem.empty() && errno == EFBIG)
        return problem + " (too large for a Disk II: an image has at most " +
               std::to_string(DskMaxTracks) +
               " tracks: " + std::to_string(int64_t{DskMaxTracks} * DskTrackBytes) +
               " bytes as DSK, " + std::to_string(NibImageBytes) + " as NIB, " +
               std::to_string(MaxImageFileBytes) + " as WOZ)";
    if (!problem.empty()) return problem;
    const ImageKindRow* row = RowOfFile(file);
    if (!row)
        problem = std::to_string(file.Size()) + " bytes, the size of no disk image kind";
    else if (row->problem)
        problem = row->problem(file);
    // The caller's file stays open only when the result is empty.
    if (!problem.empty()) file.Close();
    return problem;
}

std::string ImageFileProblem(const std::string& path) {
    platform::File file;
    return OpenImageFile(file, path);
}
